/*
 * Turns the engine's current state into one JSON value or into a 16-digit hex hash. Both forms
 * walk the scene from its roots, each parent before its children, and leave out an object waiting
 * for removal together with everything below it. The two walks are separate code reading the same
 * values, so a value added to one must be added to the other, or a snapshot can no longer show why
 * two digests differ.
 */
#include "platform/data/state_digest.h"

#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/data/settings_store.h"

namespace engine {

namespace {

// Writes a reference to another object as its path, so the output does not depend on memory
// addresses. A null reference becomes a default-made Json.
class PathContext : public SaveContext {
 public:
  Json object_ref(const GameObject* o) override { return o ? Json(o->path()) : Json(); }
};

Json vec(const Vec3& v) {
  return Json::array({v.x, v.y, v.z});
}

// Appends the object and then its descendants to the same flat array; the nesting survives only in
// each entry's path. The early return for a pending removal comes before the loop over children,
// so the whole subtree is skipped.
void add_object(const GameObject& o, PathContext& ctx, Json& out) {
  if (o.removal_pending()) return;
  const Transform& t = o.transform();
  const Quat r = t.local_rotation();
  Json comps = Json::array();
  for (const auto& c : o.components()) {
    // A component without a registered class keeps this empty object, so its type and enabled flag
    // are still listed.
    Json fields = Json::object();
    if (const ComponentClass* cls = c->component_class())
      for (const Field& f : cls->fields) fields[f.name] = f.write(*c, ctx);
    comps.push_back(Json{{"type", std::string(c->type_name())},
                         {"enabled", c->enabled()},
                         {"fields", std::move(fields)}});
  }
  out.push_back(Json{{"path", o.path()},
                     {"active", o.active_self()},
                     {"position", vec(t.local_position())},
                     {"rotation", Json::array({r.x, r.y, r.z, r.w})},
                     {"scale", vec(t.local_scale())},
                     {"components", std::move(comps)}});
  for (const GameObject* child : o.children()) add_object(*child, ctx, out);
}

}  // namespace

Json state_snapshot(Engine& engine) {
  PathContext ctx;
  Json objects = Json::array();
  for (const GameObject* root : engine.roots()) add_object(*root, ctx, objects);
  Json store = Json::object();
  for (const auto& [key, value] : engine.settings().values()) store[key] = value;
  return Json{
      {"scene", engine.active_scene_name()},     {"time", engine.clock().time()},
      {"real_time", engine.clock().real_time()}, {"time_scale", engine.clock().time_scale()},
      {"objects", std::move(objects)},           {"store", std::move(store)}};
}

namespace {

// 64-bit FNV-1a, fed piece by piece as the walk goes, so that no whole
// snapshot is built for a digest.
struct Hasher {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void add(std::string_view text) {
    // The bytes must be unsigned: a negative char would be sign-extended and flip the upper bits
    // of the hash as well.
    for (unsigned char ch : text) {
      h ^= ch;
      h *= 0x100000001b3ull;
    }
    h ^= 0xff;  // a separator no text holds, so pieces cannot run together
    h *= 0x100000001b3ull;
  }
  void add_json(const Json& value) { add(value.dump()); }
};

// Feeds the values in the order add_object visits them. Field names are not hashed, only their
// values in class order, so reordering a class's fields changes the digest.
void hash_object(const GameObject& o, PathContext& ctx, Hasher& hash) {
  if (o.removal_pending()) return;
  const Transform& t = o.transform();
  const Quat r = t.local_rotation();
  hash.add(o.path());
  hash.add_json(Json::array({o.active_self(), vec(t.local_position()),
                             Json::array({r.x, r.y, r.z, r.w}), vec(t.local_scale())}));
  for (const auto& c : o.components()) {
    hash.add(c->type_name());
    hash.add(c->enabled() ? "1" : "0");
    if (const ComponentClass* cls = c->component_class())
      for (const Field& f : cls->fields) hash.add_json(f.write(*c, ctx));
  }
  for (const GameObject* child : o.children()) hash_object(*child, ctx, hash);
}

}  // namespace

std::string state_digest(Engine& engine) {
  PathContext ctx;
  Hasher hash;
  hash.add(engine.active_scene_name());
  hash.add_json(Json::array(
      {engine.clock().time(), engine.clock().real_time(), engine.clock().time_scale()}));
  for (const GameObject* root : engine.roots()) hash_object(*root, ctx, hash);
  for (const auto& [key, value] : engine.settings().values()) {
    hash.add(key);
    hash.add(std::to_string(value));
  }
  // Sixteen digits and the terminating zero; the format pads with leading zeros, so the length is
  // fixed.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash.h));
  return hex;
}

}  // namespace engine
