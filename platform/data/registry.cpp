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
  }
  return "?";
}

const Field* ComponentClass::find_field(std::string_view field_name) const {
  for (const Field& f : fields)
    if (f.name == field_name) return &f;
  return nullptr;
}

const Operation* ComponentClass::find_operation(std::string_view op_name) const {
  // Delayed calls look their operation up by name every time.
  const std::size_t n = op_name.size();
  const std::uint64_t key = name_key(op_name);
  for (const Operation& o : operations) {
    if (o.key != key || o.name.size() != n) continue;
    if (n <= 8 || std::memcmp(o.name.data() + 8, op_name.data() + 8, n - 8) == 0) return &o;
  }
  return nullptr;
}

Registry& Registry::instance() {
  static Registry registry;
  return registry;
}

bool Registry::add_class(std::unique_ptr<ComponentClass> cls) {
  assert(!by_name_.count(cls->name) && "component class registered twice");
  ComponentClass* raw = cls.get();
  by_type_[raw->type] = raw;
  by_name_[raw->name] = std::move(cls);
  return true;
}

const ComponentClass* Registry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const ComponentClass* Registry::find(const std::type_info& type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const ComponentClass*> Registry::all() const {
  std::vector<const ComponentClass*> out;
  for (const auto& [name, cls] : by_name_) out.push_back(cls.get());
  return out;
}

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
  op->call(c, converted);
  return true;
}

}  // namespace engine
