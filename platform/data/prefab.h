#pragma once
// Templates: object trees kept under assets/templates/<name>.json, copied
// into the running scene with Engine::instantiate. In a scene file a
// template field holds the template's name.

#include <memory>
#include <string>

#include "platform/data/field_codec.h"

namespace engine {

class Prefab {
 public:
  Prefab() = default;
  Prefab(std::string name, std::shared_ptr<const Json> definition)
      : name_(std::move(name)), definition_(std::move(definition)) {}
  const std::string& name() const { return name_; }
  const Json* definition() const { return definition_.get(); }
  explicit operator bool() const { return definition_ != nullptr; }

 private:
  std::string name_;
  std::shared_ptr<const Json> definition_;
};

// Finds, reads and checks a template (cached per engine). Throws LoadError
// naming the file when it is missing or unfit.
Prefab load_prefab(Engine& engine, const std::string& name);

template <>
struct FieldCodec<Prefab> {
  static const char* kind() { return "template"; }
  static void read(JsonView j, Prefab& v, LoadContext& ctx) {
    if (j.is_null()) {
      v = Prefab();
      return;
    }
    if (!j.is_string()) detail::expected("a template name", j);
    v = load_prefab(ctx.engine(), j.get<std::string>());
  }
  static Json write(const Prefab& v, SaveContext&) { return v ? Json(v.name()) : Json(nullptr); }
};

}  // namespace engine
