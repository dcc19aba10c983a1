/*
 * Converts single values between JSON and the engine's types: numbers, call arguments and
 * references to objects. Readers check type and range before they convert, and report a mismatch
 * through detail::expected, which throws a LoadError saying what was found. References go through
 * the load or save context, which decides how an object is named and when a path is looked up.
 */
#include "platform/data/field_codec.h"

#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {

namespace detail {

std::string json_type_name(JsonView j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "the whole number " + j.dump();
    case Json::value_t::number_float:
      return "the number " + j.dump();
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list of " + std::to_string(j.size());
    case Json::value_t::object:
      return "a JSON object";
    default:
      return "an unsupported value";
  }
}

// Does not return, so callers need no return after it; read_arg ends on such a call.
void expected(const char* what, JsonView got) {
  throw LoadError(std::string("expected ") + what + ", got " + json_type_name(got));
}

float read_float(JsonView j) {
  if (!j.is_number()) expected("a number", j);
  const double d = j.get<double>();
  // Checked as a double, before narrowing: 1e39 is a valid double but lies outside float range.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
    expected("a number in float range", j);
  return static_cast<float>(d);
}

}  // namespace detail

bool json_integer_in(JsonView j, std::int64_t lo, std::int64_t hi) {
  // Unsigned values are compared as unsigned. Read as signed, 18446744073709551615 would become -1
  // and pass for a range of -5 to 5. The tests on the signs of hi and lo come first so that a
  // negative bound is never cast to a huge unsigned one.
  if (j.is_number_unsigned()) {
    const std::uint64_t u = j.get<std::uint64_t>();
    return hi >= 0 && u <= static_cast<std::uint64_t>(hi) &&
           (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
  }
  if (!j.is_number_integer()) return false;
  const std::int64_t i = j.get<std::int64_t>();
  return i >= lo && i <= hi;
}

Arg read_arg(JsonView j) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  // Whole numbers are tested before numbers in general, so 3 becomes an int and 3.0 a float. A
  // whole number outside 32 bits is an error and does not fall back to float.
  if (j.is_number_integer()) {
    if (!json_integer_in(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
      detail::expected("a whole number in 32-bit range", j);
    return j.get<int>();
  }
  if (j.is_number()) return detail::read_float(j);
  if (j.is_string()) return j.get<std::string>();
  detail::expected("a number, true or false, or a string", j);
}

// Each kind keeps its own JSON type, so read_arg gives the same kind back; an empty argument
// becomes null.
Json write_arg(const Arg& a) {
  switch (arg_type_of(a)) {
    case ArgType::Int:
      return std::get<int>(a);
    case ArgType::Float:
      return std::get<float>(a);
    case ArgType::Bool:
      return std::get<bool>(a);
    case ArgType::String:
      return std::get<std::string>(a);
    case ArgType::None:
    case ArgType::List:  // never the type of a value
      break;
  }
  return nullptr;
}

Json write_object_ref(const GameObject* o, SaveContext& ctx) {
  return ctx.object_ref(o);
}

void read_object_ref(JsonView j, LoadContext& ctx, std::function<void(GameObject&)> assign) {
  // assign is not called for null, so the target keeps the value it already had.
  if (j.is_null()) return;
  if (j.is_string()) {
    if (j.get<std::string>().empty()) detail::expected("an object path", j);
    // Only hands the path over; the context may wait to call assign until the whole tree has been
    // read, as the template pool's does.
    ctx.resolve_object(j.get<std::string>(), std::move(assign));
    return;
  }
  // A copy of a live object keeps its references to objects outside the copy
  // by handle; a handle to something removed since reads as empty. Only the
  // copy itself makes this form: from a file it would reach any live object.
  if (ctx.accepts_handles() && j.is_object() && j.size() == 1 && j.contains("$handle")) {
    const JsonView h = j["$handle"];
    constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
    // Both parts are range-checked first, since converting to 32 bits could otherwise turn a wrong
    // number into some other handle.
    if (!h.is_array() || h.size() != 2 || !json_integer_in(h[0], 0, kMax) ||
        !json_integer_in(h[1], 0, kMax))
      detail::expected("a handle of two whole numbers", j);
    const Handle handle{h[0].get<std::uint32_t>(), h[1].get<std::uint32_t>()};
    // The live object is assigned at once, with no path to resolve. A handle that leads to
    // something other than a GameObject is treated like a removed one.
    if (auto* o = dynamic_cast<GameObject*>(HandleTable::instance().get(handle))) assign(*o);
    return;
  }
  detail::expected("an object path or null", j);
}

// With several matches the first in component order wins; null means none matched.
Component* find_component_matching(GameObject& o, bool (*matches)(Component*)) {
  for (const auto& c : o.components())
    if (matches(c.get())) return c.get();
  return nullptr;
}

std::string describe_missing_component(GameObject& o, const std::type_info& type) {
  // A type that was never registered has no class name, so the message falls back to the
  // compiler's name for it.
  const ComponentClass* cls = Registry::instance().find(type);
  return "object \"" + o.path() + "\" has no " + (cls ? cls->name : std::string(type.name())) +
         " component";
}

GameObject* owner_of(const Component& c) {
  return &c.game_object();
}

}  // namespace engine
