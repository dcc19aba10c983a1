#pragma once
// Small value types shared by the registry and the component base.

#include <string>
#include <variant>

namespace engine {

// The argument of a named operation: none, or one int, float, bool or string.
using Arg = std::variant<std::monostate, int, float, bool, std::string>;

// List: the operation takes an argument list of its own (several arguments,
// or one that is not a plain value), so it is called by name with its list
// (Registry::call_with) and not with a single Arg.
enum class ArgType { None, Int, Float, Bool, String, List };

inline ArgType arg_type_of(const Arg& a) {
  return static_cast<ArgType>(a.index());
}
const char* arg_type_name(ArgType t);

}  // namespace engine
