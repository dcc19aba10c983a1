/*
 * Keeps the component classes and static classes that the program registers, finds their
 * operations by name, and runs them with checked arguments. Classes enter through add_class and
 * add_statics, and the lookups then hand out pointers into the registry's own entries, which
 * callers do not own. There are two ways to run an operation: call takes a component and a single
 * Arg, call_with takes a list of values. Both check everything first, so a refused call has run
 * nothing and returns false with a reason if the caller passed a place for it.
 */
#include "platform/data/registry.h"

#include <cassert>
#include <cstring>

#include "platform/core/log.h"

namespace engine {

const Arg Operation::kNoArg{};

const char* arg_type_name(ArgType t) {
  switch (t) {
    case ArgType::None:
      return "no argument";
    case ArgType::Int:
      return "an int";
    case ArgType::Float:
      return "a float";
    case ArgType::Bool:
      return "a bool";
    case ArgType::String:
      return "a string";
    case ArgType::List:
      return "an argument list";
  }
  // Reached only by a value outside the listed cases.
  return "?";
}

const char* value_type_name(ValueType t) {
  switch (t) {
    case ValueType::None:
      return "null";
    case ValueType::Int:
      return "int";
    case ValueType::Float:
      return "float";
    case ValueType::Bool:
      return "bool";
    case ValueType::String:
      return "string";
    case ValueType::Object:
      return "object";
    case ValueType::Component:
      return "component";
  }
  return "?";
}

namespace {

// Compares the key and length first, then only the bytes from the ninth on, so name_key must
// settle the first eight by itself. For a twelve-letter name memcmp looks at four bytes. The
// result points into the vector and is good until that vector changes.
const Operation* find_in(const std::vector<Operation>& ops, std::string_view op_name) {
  const std::size_t n = op_name.size();
  const std::uint64_t key = name_key(op_name);
  for (const Operation& o : ops) {
    if (o.key != key || o.name.size() != n) continue;
    if (n <= 8 || std::memcmp(o.name.data() + 8, op_name.data() + 8, n - 8) == 0) return &o;
  }
  return nullptr;
}

// Relies on ValueType listing its values in the same order as the alternatives of OpValue; a
// change to one needs the same change in the other.
ValueType type_of(const OpValue& v) {
  return static_cast<ValueType>(v.index());
}

// "an int, a float" for messages.
std::string list_text(const std::vector<Param>& params) {
  if (params.empty()) return "no argument";
  std::string out;
  for (const Param& p : params) {
    if (!out.empty()) out += ", ";
    out += value_type_name(p.type);
  }
  return out;
}

}  // namespace

const Field* ComponentClass::find_field(std::string_view field_name) const {
  for (const Field& f : fields)
    if (f.name == field_name) return &f;
  return nullptr;
}

const Operation* ComponentClass::find_operation(std::string_view op_name) const {
  // Delayed calls look their operation up by name every time.
  return find_in(operations, op_name);
}

const Operation* ComponentClass::find_static_operation(std::string_view op_name) const {
  return find_in(static_operations, op_name);
}

const Operation* StaticClass::find_operation(std::string_view op_name) const {
  return find_in(operations, op_name);
}

// Built at the first call, so classes can register during static initialisation without depending
// on which file is initialised first.
Registry& Registry::instance() {
  static Registry registry;
  return registry;
}

bool Registry::add_class(std::unique_ptr<ComponentClass> cls) {
  // Names must be unique: by_type_ holds plain pointers to objects that by_name_ owns, so an entry
  // must not be replaced.
  assert(!by_name_.count(cls->name) && "component class registered twice");
  // Taken before the move below empties cls.
  ComponentClass* raw = cls.get();
  by_type_[raw->type] = raw;
  by_name_[raw->name] = std::move(cls);
  return true;
}

const ComponentClass* Registry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

// Matches the exact type; a class derived from a registered one is not found through its base.
const ComponentClass* Registry::find(const std::type_info& type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const ComponentClass*> Registry::all() const {
  std::vector<const ComponentClass*> out;
  for (const auto& [name, cls] : by_name_) out.push_back(cls.get());
  return out;
}

bool Registry::add_statics(const char* name, void (*describe)(StaticBuilder&)) {
  assert(!statics_.count(name) && "static class registered twice");
  StaticClass& cls = statics_[name];
  cls.name = name;
  // The builder writes into the stored class's own operation list, so what describe adds is
  // registered directly.
  StaticBuilder builder(cls.operations);
  describe(builder);
  return true;
}

const Operation* Registry::find_static(std::string_view name, std::string_view op) const {
  // A static class of that name settles the search, even when it lacks the operation; component
  // classes are tried only if there is none.
  if (const auto it = statics_.find(name); it != statics_.end())
    return it->second.find_operation(op);
  const ComponentClass* cls = find(name);
  return cls ? cls->find_static_operation(op) : nullptr;
}

std::vector<std::pair<std::string, const std::vector<Operation>*>> Registry::all_statics() const {
  std::map<std::string, const std::vector<Operation>*> by_name;
  for (const auto& [name, cls] : statics_) by_name[name] = &cls.operations;
  // Component classes join the list only if they have static operations. Going through a map gives
  // the result sorted by name.
  for (const auto& [name, cls] : by_name_)
    if (!cls->static_operations.empty()) by_name[name] = &cls->static_operations;
  return {by_name.begin(), by_name.end()};
}

// Takes the arguments by value because it converts them in place before handing them to the
// invoker.
bool Registry::call_with(const Operation& op, Component* c, std::vector<OpValue> args,
                         OpValue* result, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = op.name + " takes " + list_text(op.params) + ": " + why;
    return false;
  };
  // The counts must match exactly, which also keeps the indexing of op.params below in range.
  if (args.size() != op.params.size()) return refuse(std::to_string(args.size()) + " given");
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Param& p = op.params[i];
    OpValue& v = args[i];
    const ValueType given = type_of(v);
    const std::string which = "argument " + std::to_string(i + 1);
    if (given == p.type) {
      // A null component passes, and so does any component when the parameter names no class.
      // Otherwise the C++ type must match, or failing that the object's component class must be
      // the one registered for the wanted type.
      if (p.type == ValueType::Component && std::get<Component*>(v) && p.component &&
          typeid(*std::get<Component*>(v)) != *p.component) {
        const ComponentClass* want = Registry::instance().find(*p.component);
        if (!want || !std::get<Component*>(v)->component_class() ||
            std::get<Component*>(v)->component_class() != want)
          return refuse(which + " is a " + std::string(std::get<Component*>(v)->type_name()));
      }
      continue;
    }
    // Only int widens to float, so 3 becomes 3.0; a float given for an int is refused below.
    if (p.type == ValueType::Float && given == ValueType::Int) {
      v = static_cast<float>(std::get<int>(v));
      continue;
    }
    // The value stays None in the list, so the invoker is what turns it into a null pointer
    // argument.
    if ((p.type == ValueType::Object || p.type == ValueType::Component) && given == ValueType::None)
      continue;  // null
    return refuse(which + " is " + (given == ValueType::None ? "null" : value_type_name(given)));
  }
  const OpValue out = op.invoker(op, c, args.data());
  if (result) *result = out;
  return true;
}

// The single-argument counterpart of the checks in call_with, with the same int to float step. On
// false, out is left as it was.
bool convert_arg(const Operation& op, const Arg& arg, Arg& out) {
  const ArgType given = arg_type_of(arg);
  if (given == op.arg) {
    out = arg;
    return true;
  }
  if (op.arg == ArgType::Float && given == ArgType::Int) {
    out = static_cast<float>(std::get<int>(arg));
    return true;
  }
  return false;
}

bool Registry::call(Component& c, std::string_view op_name, const Arg& arg, std::string* error) {
  const ComponentClass* cls = c.component_class();
  // A component without a registered class is reported in the same way as an unknown operation.
  const Operation* op = cls ? cls->find_operation(op_name) : nullptr;
  if (!op) {
    if (error)
      *error = std::string(c.type_name()) + " has no operation \"" + std::string(op_name) + "\"";
    return false;
  }
  Arg converted;
  if (!convert_arg(*op, arg, converted)) {
    if (error)
      *error = std::string(c.type_name()) + "." + op->name + " takes " + arg_type_name(op->arg) +
               ", not " + arg_type_name(arg_type_of(arg));
    return false;
  }
  // Any value the operation returns is not passed on; call_with is the way to get a result.
  op->call(c, converted);
  return true;
}

}  // namespace engine
