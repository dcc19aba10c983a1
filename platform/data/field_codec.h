#pragma once
// How field values are read from and written to scene files.
//
// `FieldCodec<T>` knows one C++ type: its kind name for messages, how to read
// it from JSON (throwing LoadError with a plain description of what was
// expected) and how to write it back. Values are read through a JsonView, so
// a field reads the same from a file, a template or a copy of a live object. Engine modules add
// codecs for their own asset types (sound clips, templates, sprites) beside those types.
//
// Scene-file forms:
//   bool: true; int: 3 (a whole number, in 32-bit range); float: 1.5 or 2
//   string: "text"; vectors: [x, y] / [x, y, z] / [x, y, z, w]
//   rotation: Euler angles in degrees [pitch, yaw, roll]
//   list: [ ... ] of any of these
//   object, transform or component reference: "Path/From/Scene/Root", or null
//   (a component reference names the object; the component is found on it by type)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/registry_types.h"
#include "platform/data/json_document.h"
#include "platform/math/rotation.h"

namespace engine {

class Engine;
class GameObject;
class Component;

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a reading codec may ask of the loader.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual Engine& engine() = 0;
  // Resolves a reference once every object of the file exists. `assign` is
  // called with the object (or throws LoadError itself when it is unfit).
  // An unknown path fails the load.
  virtual void resolve_object(const std::string& path, std::function<void(GameObject&)> assign) = 0;
  // True only while a copy of a live object is made: its references to
  // objects outside the copy arrive as handles. Files name objects by path.
  virtual bool accepts_handles() const { return false; }
};

// A whole number of JSON that fits in [lo, hi]. JSON keeps numbers above
// the signed 64-bit range as unsigned, so both kinds are checked as such.
bool json_integer_in(JsonView j, std::int64_t lo, std::int64_t hi);

// What a writing codec may ask of the writer.
class SaveContext {
 public:
  virtual ~SaveContext() = default;
  virtual Json object_ref(const GameObject* object) = 0;
};

template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
std::string json_type_name(JsonView j);
[[noreturn]] void expected(const char* what, JsonView got);
float read_float(JsonView j);
template <int N>
glm::vec<N, float> read_vec(JsonView j) {
  if (!j.is_array() || j.size() != N ||
      !std::all_of(j.begin(), j.end(), [](JsonView e) { return e.is_number(); })) {
    static const char* names[] = {"", "", "an array of 2 numbers", "an array of 3 numbers",
                                  "an array of 4 numbers"};
    expected(names[N], j);
  }
  glm::vec<N, float> v;
  int i = 0;
  for (JsonView e : j) v[i++] = read_float(e);
  return v;
}
template <int N>
Json write_vec(const glm::vec<N, float>& v) {
  Json a = Json::array();
  for (int i = 0; i < N; ++i) a.push_back(v[i]);
  return a;
}
}  // namespace detail

// The argument of a named operation in data (a button's binding, an
// animation event, a script): null, a bool, a whole number in 32-bit range,
// a number or a string. Throws LoadError for anything else.
Arg read_arg(JsonView j);
Json write_arg(const Arg& a);

template <>
struct FieldCodec<bool> {
  static const char* kind() { return "bool"; }
  static void read(JsonView j, bool& v, LoadContext&) {
    if (!j.is_boolean()) detail::expected("true or false", j);
    v = j.get<bool>();
  }
  static Json write(bool v, SaveContext&) { return v; }
};

template <>
struct FieldCodec<int> {
  static const char* kind() { return "int"; }
  static void read(JsonView j, int& v, LoadContext&) {
    if (!json_integer_in(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
      detail::expected("a whole number in 32-bit range", j);
    v = j.get<int>();
  }
  static Json write(int v, SaveContext&) { return v; }
};

template <>
struct FieldCodec<float> {
  static const char* kind() { return "float"; }
  static void read(JsonView j, float& v, LoadContext&) { v = detail::read_float(j); }
  static Json write(float v, SaveContext&) { return v; }
};

template <>
struct FieldCodec<double> {
  static const char* kind() { return "float"; }
  static void read(JsonView j, double& v, LoadContext&) {
    if (!j.is_number()) detail::expected("a number", j);
    v = j.get<double>();
  }
  static Json write(double v, SaveContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static const char* kind() { return "string"; }
  static void read(JsonView j, std::string& v, LoadContext&) {
    if (!j.is_string()) detail::expected("a string", j);
    v = j.get<std::string>();
  }
  static Json write(const std::string& v, SaveContext&) { return v; }
};

template <int N>
struct FieldCodec<glm::vec<N, float>> {
  static const char* kind() { return N == 2 ? "vector2" : N == 3 ? "vector3" : "vector4"; }
  static void read(JsonView j, glm::vec<N, float>& v, LoadContext&) { v = detail::read_vec<N>(j); }
  static Json write(const glm::vec<N, float>& v, SaveContext&) { return detail::write_vec<N>(v); }
};

template <>
struct FieldCodec<Quat> {
  static const char* kind() { return "rotation"; }
  static void read(JsonView j, Quat& v, LoadContext&) {
    v = quat_from_euler(detail::read_vec<3>(j));
  }
  static Json write(const Quat& v, SaveContext&) {
    return detail::write_vec<3>(euler_from_quat(v));
  }
};

// Enumerations are stored as their integer values.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* kind() { return "int"; }
  static void read(JsonView j, E& v, LoadContext& ctx) {
    int i = 0;
    FieldCodec<int>::read(j, i, ctx);
    v = static_cast<E>(i);
  }
  static Json write(E v, SaveContext&) { return static_cast<int>(v); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string kind_name() { return std::string("list of ") + FieldCodec<T>::kind(); }
  static const char* kind() {
    static const std::string k = kind_name();
    return k.c_str();
  }
  static void read(JsonView j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) detail::expected("a list", j);
    // Elements may be references that resolve later into their slots, so the
    // list takes its final size before any element is read.
    v.clear();
    v.resize(j.size());
    std::size_t i = 0;
    for (JsonView e : j) {
      try {
        FieldCodec<T>::read(e, v[i], ctx);
      } catch (const LoadError& err) {
        throw LoadError("element " + std::to_string(i) + ": " + err.what());
      }
      ++i;
    }
  }
  static Json write(const std::vector<T>& v, SaveContext& ctx) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(FieldCodec<T>::write(e, ctx));
    return a;
  }
};

// std::vector<bool> has no element references, so lists of flags get their
// own codec: [true, false, ...].
template <>
struct FieldCodec<std::vector<bool>> {
  static const char* kind() { return "list of bool"; }
  static void read(JsonView j, std::vector<bool>& v, LoadContext&) {
    if (!j.is_array()) detail::expected("a list", j);
    v.clear();
    for (JsonView e : j) {
      if (!e.is_boolean())
        throw LoadError("element " + std::to_string(v.size()) + ": expected true or false, got " +
                        detail::json_type_name(e));
      v.push_back(e.get<bool>());
    }
  }
  static Json write(const std::vector<bool>& v, SaveContext&) {
    Json a = Json::array();
    for (bool b : v) a.push_back(b);
    return a;
  }
};

// References to objects (a transform reference is an object reference too).
Json write_object_ref(const GameObject* o, SaveContext& ctx);
void read_object_ref(JsonView j, LoadContext& ctx, std::function<void(GameObject&)> assign);
// First component on `o` for which `matches` holds, in the order added.
Component* find_component_matching(GameObject& o, bool (*matches)(Component*));
std::string describe_missing_component(GameObject& o, const std::type_info& type);
GameObject* owner_of(const Component& c);

template <class T>
struct FieldCodec<Ref<T>> {
  static const char* kind() {
    return std::is_same_v<T, GameObject> ? "object reference" : "component reference";
  }
  static void read(JsonView j, Ref<T>& v, LoadContext& ctx) {
    v.reset();
    read_object_ref(j, ctx, [&v](GameObject& o) {
      if constexpr (std::is_same_v<T, GameObject>) {
        v = Ref<T>(&o);
      } else {
        T* c = dynamic_cast<T*>(find_component_matching(
            o, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }));
        if (!c) throw LoadError(describe_missing_component(o, typeid(T)));
        v = Ref<T>(c);
      }
    });
  }
  static Json write(const Ref<T>& v, SaveContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>) {
      return write_object_ref(v.get(), ctx);
    } else {
      const T* c = v.get();
      return write_object_ref(c ? owner_of(*c) : nullptr, ctx);
    }
  }
};

}  // namespace engine
