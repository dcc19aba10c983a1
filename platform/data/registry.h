#pragma once
// The registry of component classes.
//
// Each component class declares, once and beside the class, the fields a
// scene file may set (with the exact names the files use; `property` for a
// value kept behind accessors) and its named operations. Buttons, delayed
// calls and messages pass none or one int, float, bool or string; tools call
// any operation with its own argument list (ints, floats, bools, strings,
// objects, components) and read what it returns (Registry::call_with).
// Static operations are declared with `static_op`, or for a class that is no
// component with ENGINE_REGISTER_STATICS:
//
//   class Timer : public engine::Component {
//    public:
//     float timeLeft = 300;
//     void PauseTimer();
//     static void describe(engine::ClassBuilder<Timer>& c) {
//       c.field("timeLeft", &Timer::timeLeft);
//       c.op("PauseTimer", &Timer::PauseTimer);
//     }
//   };
//   ENGINE_REGISTER_COMPONENT(Timer);   // in Timer.cpp
//
// Scene files, buttons bound to operations, delayed calls by name, messages
// sent to named objects and the scenario runner all go through it.

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry_types.h"
#include "platform/data/field_codec.h"

namespace engine {

class GameObject;

// A value an operation called by name with its own argument list takes or
// gives back: nothing (null), a number, a truth value, a text, an object or a
// component.
using OpValue =
    std::variant<std::monostate, int, float, bool, std::string, GameObject*, Component*>;
enum class ValueType { None, Int, Float, Bool, String, Object, Component };
const char* value_type_name(ValueType t);

// One parameter of an operation; a component parameter names its class.
struct Param {
  ValueType type = ValueType::None;
  const std::type_info* component = nullptr;  // for ValueType::Component
};

struct Operation {
  std::string name;
  // The single argument it takes (or List: see ArgType).
  ArgType arg = ArgType::None;
  // The name's first eight bytes as a number (see name_key), so that
  // looking an operation up by name mostly compares one number.
  std::uint64_t key = 0;
  // A plain function made for the class and the member function's type; it
  // reads the member function back from `member`. A call is one direct jump
  // into the member function, with no std::function and no argument copy.
  using Thunk = void (*)(const Operation& op, Component& c, const Arg& arg);
  Thunk thunk = nullptr;
  alignas(void*) unsigned char member[2 * sizeof(void*)] = {};

  void call(Component& c, const Arg& a) const { thunk(*this, c, a); }
  // For an operation that takes nothing.
  void call(Component& c) const { thunk(*this, c, kNoArg); }

  // Every operation can also be called with its full argument list, and
  // gives back what it returns (nothing for void). The list has been checked
  // against `params` (see Registry::call_with); `c` is null for a static one.
  std::vector<Param> params = {};
  ValueType result = ValueType::None;
  using Invoker = OpValue (*)(const Operation& op, Component* c, const OpValue* args);
  Invoker invoker = nullptr;

  static const Arg kNoArg;
};

namespace detail {

// How a C++ parameter or result type maps to the values of a call by name.
template <class P>
struct ValueOf;
template <>
struct ValueOf<int> {
  static constexpr ValueType type = ValueType::Int;
  static int get(const OpValue& v) { return std::get<int>(v); }
};
template <>
struct ValueOf<float> {
  static constexpr ValueType type = ValueType::Float;
  static float get(const OpValue& v) { return std::get<float>(v); }
};
template <>
struct ValueOf<bool> {
  static constexpr ValueType type = ValueType::Bool;
  static bool get(const OpValue& v) { return std::get<bool>(v); }
};
template <>
struct ValueOf<std::string> {
  static constexpr ValueType type = ValueType::String;
  static const std::string& get(const OpValue& v) { return std::get<std::string>(v); }
};
template <>
struct ValueOf<GameObject*> {
  static constexpr ValueType type = ValueType::Object;
  static GameObject* get(const OpValue& v) {
    return std::holds_alternative<GameObject*>(v) ? std::get<GameObject*>(v) : nullptr;
  }
};
template <class U>
requires std::is_base_of_v<Component, U>
struct ValueOf<U*> {
  static constexpr ValueType type = ValueType::Component;
  static U* get(const OpValue& v) {
    return std::holds_alternative<Component*>(v) ? dynamic_cast<U*>(std::get<Component*>(v))
                                                 : nullptr;
  }
};

template <class P>
using ValueOfParam = ValueOf<std::remove_cvref_t<P>>;

template <class... A>
std::vector<Param> params_of() {
  return {Param{ValueOfParam<A>::type, ValueOfParam<A>::type == ValueType::Component
                                           ? &typeid(std::remove_pointer_t<std::remove_cvref_t<A>>)
                                           : nullptr}...};
}

template <class R>
constexpr ValueType result_of() {
  if constexpr (std::is_void_v<R>)
    return ValueType::None;
  else
    return ValueOfParam<R>::type;
}

template <class R>
OpValue value_of(R&& r) {
  using V = std::remove_cvref_t<R>;
  if constexpr (std::is_pointer_v<V> && !std::is_same_v<V, GameObject*>)
    return static_cast<Component*>(r);
  else
    return V(std::forward<R>(r));
}

// Calls `fn` with the checked list; `self` is null for a free function.
template <class R, class Fn, class... A, std::size_t... I>
OpValue invoke_with(Fn&& fn, const OpValue* args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    fn(ValueOfParam<A>::get(args[I])...);
    return {};
  } else {
    return value_of(fn(ValueOfParam<A>::get(args[I])...));
  }
}

// A single plain argument (none, or one int, float, bool or string).
template <class... A>
constexpr ArgType single_arg_of() {
  if constexpr (sizeof...(A) == 0) {
    return ArgType::None;
  } else if constexpr (sizeof...(A) == 1) {
    using P = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
    if constexpr (std::is_same_v<P, int>) return ArgType::Int;
    if constexpr (std::is_same_v<P, float>) return ArgType::Float;
    if constexpr (std::is_same_v<P, bool>) return ArgType::Bool;
    if constexpr (std::is_same_v<P, std::string>) return ArgType::String;
    return ArgType::List;
  } else {
    return ArgType::List;
  }
}

}  // namespace detail

struct Field {
  std::string name;
  std::string kind;  // "int", "float", "object", "list of float", ...
  std::function<void(Component&, JsonView, LoadContext&)> read;
  std::function<Json(const Component&, SaveContext&)> write;
  // False for run-time state (declared with ClassBuilder::state): the runner
  // and tools can read it, but a scene file may not set it.
  bool settable = true;
};

// Up to the first eight bytes of a name, as a number (the rest zero): two
// names of the same length and key are equal when they are no longer than
// eight bytes.
inline std::uint64_t name_key(std::string_view name) {
  // Read in at most two loads that may overlap, never past the name's end.
  const char* p = name.data();
  const std::size_t n = name.size();
  std::uint64_t key = 0;
  if (n >= 8) {
    std::memcpy(&key, p, 8);
  } else if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    key = first | (std::uint64_t{last} << (8 * (n - 4)));
  } else if (n > 0) {
    auto byte = [&](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    };
    key = byte(0) | byte(n / 2) | byte(n - 1);
  }
  return key;
}

struct ComponentClass {
  std::string name;
  std::type_index type{typeid(void)};
  std::uint32_t callbacks = 0;
  const CallbackRun* runs = nullptr;  // CallbackRunner of the class
  std::function<std::unique_ptr<Component>()> make;
  // Returns a component of this class to the state `make` gives, in place
  // (with a fresh handle); the engine restores its owner. Used to recycle
  // copies of templates. A class with release_buffers() / adopt_buffers()
  // keeps the capacity of its buffers (never their contents) across it.
  void (*remake)(Component*) = nullptr;
  std::vector<Field> fields;
  std::vector<Operation> operations;
  // Operations of the class that need no component (static ones).
  std::vector<Operation> static_operations;

  const Field* find_field(std::string_view field_name) const;
  const Operation* find_operation(std::string_view op_name) const;
  const Operation* find_static_operation(std::string_view op_name) const;
};

// A class that is no component and offers static operations by name only.
struct StaticClass {
  std::string name;
  std::vector<Operation> operations;
  const Operation* find_operation(std::string_view op_name) const;
};

// Declares the static operations of a class (see ENGINE_REGISTER_STATICS).
class StaticBuilder {
 public:
  explicit StaticBuilder(std::vector<Operation>& ops) : ops_(ops) {}
  template <class R, class... A>
  StaticBuilder& op(const char* name, R (*fn)(A...)) {
    using Fn = R (*)(A...);
    Operation o{name, detail::single_arg_of<A...>(), name_key(name), &refuse_single};
    o.params = detail::params_of<A...>();
    o.result = detail::result_of<R>();
    o.invoker = [](const Operation& op, Component*, const OpValue* args) -> OpValue {
      Fn f;
      std::memcpy(&f, op.member, sizeof f);
      return detail::invoke_with<R, Fn&, A...>(f, args, std::index_sequence_for<A...>{});
    };
    std::memcpy(o.member, &fn, sizeof fn);
    ops_.push_back(std::move(o));
    return *this;
  }

 private:
  // A static operation has no component to be called on with a single Arg.
  static void refuse_single(const Operation&, Component&, const Arg&) {}
  std::vector<Operation>& ops_;
};

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ComponentClass& cls) : cls_(cls) {}

  template <class F>
  ClassBuilder& field(const char* name, F T::*member) {
    cls_.fields.push_back(Field{name, FieldCodec<F>::kind(),
                                [member](Component& c, JsonView j, LoadContext& ctx) {
                                  FieldCodec<F>::read(j, static_cast<T&>(c).*member, ctx);
                                },
                                [member](const Component& c, SaveContext& ctx) {
                                  return FieldCodec<F>::write(static_cast<const T&>(c).*member,
                                                              ctx);
                                }});
    return *this;
  }

  // A field kept behind accessors, for a value that lives elsewhere while
  // the component runs (a body's velocity in the physics world): a scene
  // file, a template and a script set it through `set`, and what is printed
  // or copied is what `get` reads now. `get` is called as get(const T&),
  // `set` as set(T&, value).
  template <class Get, class Set>
  ClassBuilder& property(const char* name, Get get, Set set) {
    using F = std::decay_t<std::invoke_result_t<Get, const T&>>;
    cls_.fields.push_back(Field{name, FieldCodec<F>::kind(),
                                [get, set](Component& c, JsonView j, LoadContext& ctx) {
                                  T& t = static_cast<T&>(c);
                                  F value = std::invoke(get, std::as_const(t));
                                  FieldCodec<F>::read(j, value, ctx);
                                  std::invoke(set, t, std::move(value));
                                },
                                [get](const Component& c, SaveContext& ctx) {
                                  return FieldCodec<F>::write(
                                      std::invoke(get, static_cast<const T&>(c)), ctx);
                                }});
    return *this;
  }

  // Run-time state a behaviour keeps for itself (once-only guards, found
  // siblings, timers): listed beside the fields so it can be printed, but a
  // scene file that sets it fails to load.
  template <class F>
  ClassBuilder& state(const char* name, F T::*member) {
    field(name, member);
    cls_.fields.back().settable = false;
    return *this;
  }

  ClassBuilder& op(const char* name, void (T::*fn)()) {
    return add_op<void>(name, ArgType::None, fn);
  }
  ClassBuilder& op(const char* name, void (T::*fn)(int)) {
    return add_op<int>(name, ArgType::Int, fn);
  }
  ClassBuilder& op(const char* name, void (T::*fn)(float)) {
    return add_op<float>(name, ArgType::Float, fn);
  }
  ClassBuilder& op(const char* name, void (T::*fn)(bool)) {
    return add_op<bool>(name, ArgType::Bool, fn);
  }
  ClassBuilder& op(const char* name, void (T::*fn)(std::string)) {
    return add_op<std::string>(name, ArgType::String, fn);
  }
  ClassBuilder& op(const char* name, void (T::*fn)(const std::string&)) {
    return add_op<std::string>(name, ArgType::String, fn);
  }
  // Any other operation: several arguments (ints, floats, bools, strings,
  // objects, components), or a result. It is called by name with its list
  // (Registry::call_with); one that takes none or one plain argument can also
  // be called with a single Arg, its result dropped.
  template <class R, class... A>
  ClassBuilder& op(const char* name, R (T::*fn)(A...)) {
    return add_list_op<R, A...>(name, fn);
  }
  template <class R, class... A>
  ClassBuilder& op(const char* name, R (T::*fn)(A...) const) {
    return add_list_op<R, A...>(name, fn);
  }
  // A static operation of the class, called without a component.
  template <class R, class... A>
  ClassBuilder& static_op(const char* name, R (*fn)(A...)) {
    StaticBuilder(cls_.static_operations).op(name, fn);
    return *this;
  }

  // Declares the fields and operations of a base class as this class's own.
  template <class Base>
  ClassBuilder& inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    ClassBuilder<Base> base(cls_);
    Base::describe(base);
    return *this;
  }

 private:
  // The argument has been checked against `arg` before a call (see convert_arg).
  template <class A, class M>
  static void call_member(const Operation& op, Component& c, const Arg& a) {
    M fn;
    std::memcpy(&fn, op.member, sizeof fn);
    if constexpr (std::is_void_v<A>) {
      (void)a;
      (static_cast<T&>(c).*fn)();
    } else {
      (static_cast<T&>(c).*fn)(std::get<A>(a));
    }
  }
  template <class A, class M>
  ClassBuilder& add_op(const char* name, ArgType arg, M fn) {
    static_assert(sizeof(M) <= sizeof(Operation::member) && std::is_trivially_copyable_v<M>);
    Operation o{name, arg, name_key(name), &call_member<A, M>};
    if constexpr (std::is_void_v<A>) {
      o.params = {};
      o.invoker = &invoke_member<void, M>;
    } else {
      o.params = detail::params_of<A>();
      o.invoker = &invoke_member<void, M, A>;
    }
    std::memcpy(o.member, &fn, sizeof fn);
    cls_.operations.push_back(std::move(o));
    return *this;
  }
  template <class R, class M, class... A>
  static OpValue invoke_member(const Operation& op, Component* c, const OpValue* args) {
    M fn;
    std::memcpy(&fn, op.member, sizeof fn);
    T& self = static_cast<T&>(*c);
    auto bound = [&](auto&&... a) -> decltype(auto) {
      return (self.*fn)(std::forward<decltype(a)>(a)...);
    };
    return detail::invoke_with<R, decltype(bound)&, A...>(bound, args,
                                                          std::index_sequence_for<A...>{});
  }
  // A plain single argument, or none, also through the fast path.
  template <class R, class M, class... A>
  static void call_single(const Operation& op, Component& c, const Arg& a) {
    if constexpr (sizeof...(A) == 0) {
      (void)a;
      invoke_member<R, M>(op, &c, nullptr);
    } else if constexpr (detail::single_arg_of<A...>() != ArgType::List) {
      using P = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
      const OpValue v = std::get<P>(a);
      invoke_member<R, M, A...>(op, &c, &v);
    } else {
      (void)op, (void)c, (void)a;  // never: Registry::call refuses a list operation
    }
  }
  template <class R, class... A, class M>
  ClassBuilder& add_list_op(const char* name, M fn) {
    static_assert(sizeof(M) <= sizeof(Operation::member) && std::is_trivially_copyable_v<M>);
    Operation o{name, detail::single_arg_of<A...>(), name_key(name), &call_single<R, M, A...>};
    o.params = detail::params_of<A...>();
    o.result = detail::result_of<R>();
    o.invoker = &invoke_member<R, M, A...>;
    std::memcpy(o.member, &fn, sizeof fn);
    cls_.operations.push_back(std::move(o));
    return *this;
  }
  ComponentClass& cls_;
};

class Registry {
 public:
  static Registry& instance();

  template <class T>
  bool add(const char* name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto cls = std::make_unique<ComponentClass>();
    cls->name = name;
    cls->type = typeid(T);
    cls->callbacks = callback_bits_of<T>();
    cls->runs = CallbackRunner<T>::runs;
    cls->make = [] { return std::unique_ptr<Component>(new T()); };
    cls->remake = [](Component* c) {
      T* t = static_cast<T*>(c);
      // A class may hand its working buffers across the remake (emptied, with
      // their capacity), so that a recycled copy does not grow them again.
      if constexpr (requires { t->release_buffers(); }) {
        auto kept = t->release_buffers();
        t->~T();
        ::new (static_cast<void*>(t)) T();
        t->adopt_buffers(std::move(kept));
      } else {
        t->~T();
        ::new (static_cast<void*>(t)) T();
      }
    };
    ClassBuilder<T> builder(*cls);
    if constexpr (requires { T::describe(builder); }) T::describe(builder);
    return add_class(std::move(cls));
  }

  const ComponentClass* find(std::string_view name) const;
  const ComponentClass* find(const std::type_info& type) const;
  std::vector<const ComponentClass*> all() const;

  // Runs a named operation. An int argument is accepted where a float is
  // declared, and a missing argument where none is declared. On failure
  // returns false and sets `error`.
  static bool call(Component& c, std::string_view op, const Arg& arg, std::string* error = nullptr);

  // Runs `op` with its full argument list (`c` null for a static operation)
  // and puts what it returned in `result`. An int is accepted where a float
  // is declared, and null where an object or component is. On a refused list
  // returns false and sets `error`; what the operation throws goes through.
  static bool call_with(const Operation& op, Component* c, std::vector<OpValue> args,
                        OpValue* result, std::string* error = nullptr);

  // Classes that offer static operations only (ENGINE_REGISTER_STATICS).
  bool add_statics(const char* name, void (*describe)(StaticBuilder&));
  // The static operation `op` of the class called `name`: a static class or
  // a component class's own static operations.
  const Operation* find_static(std::string_view name, std::string_view op) const;
  // Every static class and component class with static operations, by name,
  // and their operations.
  std::vector<std::pair<std::string, const std::vector<Operation>*>> all_statics() const;

 private:
  bool add_class(std::unique_ptr<ComponentClass> cls);
  std::map<std::string, StaticClass, std::less<>> statics_;
  std::map<std::string, std::unique_ptr<ComponentClass>, std::less<>> by_name_;
  std::map<std::type_index, ComponentClass*> by_type_;
};

// Converts `arg` to what `op` takes; false when it cannot.
bool convert_arg(const Operation& op, const Arg& arg, Arg& out);

}  // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_COMPONENT_AS(Type, Name)                                   \
  [[maybe_unused]] static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = \
      ::engine::Registry::instance().add<Type>(Name)
#define ENGINE_REGISTER_COMPONENT(Type) ENGINE_REGISTER_COMPONENT_AS(Type, #Type)
// A class of static operations: `describe` is a function (StaticBuilder&).
#define ENGINE_REGISTER_STATICS(Name, describe)                                 \
  [[maybe_unused]] static const bool ENGINE_CONCAT(engine_statics_, __LINE__) = \
      ::engine::Registry::instance().add_statics(Name, describe)
