/*
 * Turns bindings read from scene data into operation calls by name, and writes them back. Reading
 * checks the keys first and leaves the target empty until a deferred check has found the object,
 * its component and the operation. Running starts from that reference, falls back to the stored
 * path, and picks the component anew each time by the same search the load used. Failures while
 * loading throw, while a missing object, component or failed call at run time only logs a warning.
 */
#include "platform/ui/bound_call.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace engine {
namespace {

Component* find_receiver(GameObject& o, const std::string& component, const std::string& op) {
  // A named component is returned without asking whether it has the operation, so callers must
  // still handle that case.
  if (!component.empty()) return o.get_component(component);
  for (const auto& c : o.components()) {
    const ComponentClass* cls = c->component_class();
    if (cls && cls->find_operation(op)) return c.get();
  }
  return nullptr;
}

}  // namespace

void BoundCall::run(const Arg& event_value) const {
  GameObject* o = target.get();
  // The object found by path is not stored, so the lookup repeats on every run while the reference
  // stays empty.
  if (!o && Engine::has_current() && !target_path.empty())
    o = Engine::current().find_by_path(target_path);
  if (!o) {
    Log::warning("bound operation " + operation + ": no object at \"" + target_path + "\"");
    return;
  }
  Component* c = find_receiver(*o, component, operation);
  if (!c) {
    Log::warning("bound operation " + operation + ": \"" + o->path() + "\" has no " +
                 (component.empty() ? "component with it" : component));
    return;
  }
  const Arg& arg = arg_type_of(argument) == ArgType::None ? event_value : argument;
  std::string error;
  // With no bound argument, a call that fails with the event's value is tried again with none: a
  // slider passing 0.5 can thus drive an operation that takes nothing. A bound argument gets one
  // attempt.
  if (!Registry::call(*c, operation, arg, &error) &&
      !(arg_type_of(argument) == ArgType::None && Registry::call(*c, operation, {}, &error)))
    Log::warning("bound operation on \"" + o->path() + "\": " + error);
}

void run_all(const std::vector<BoundCall>& calls, const Arg& event_value) {
  // A call may change the list (a button rebinding itself); walk a copy.
  const std::vector<BoundCall> copy = calls;
  for (const BoundCall& c : copy) c.run(event_value);
}

void FieldCodec<BoundCall>::read(JsonView j, BoundCall& v, LoadContext& ctx) {
  if (!j.is_object()) detail::expected("an object with \"target\" and \"operation\"", j);
  // Rejecting unknown keys makes a misspelt optional key, such as "argment", fail the load instead
  // of being ignored.
  for (auto it = j.begin(), end = j.end(); it != end; ++it) {
    const std::string_view key = it.key();
    if (key != "target" && key != "targetPath" && key != "component" && key != "operation" &&
        key != "argument")
      throw LoadError("unknown key \"" + std::string(key) + "\" in a bound operation");
  }
  if (!j.contains("target") || j["target"].is_null() ||
      (j["target"].is_string() && j["target"].get<std::string>().empty()))
    throw LoadError("a bound operation needs \"target\", an object path");
  if (!j.contains("operation") || !j["operation"].is_string() ||
      j["operation"].get<std::string>().empty())
    throw LoadError("a bound operation needs \"operation\", an operation name");
  v = BoundCall{};
  if (j["target"].is_string()) v.target_path = j["target"].get<std::string>();
  // Overrides the path taken from "target", which may be a reference in another form that leaves
  // the path empty.
  if (j.contains("targetPath")) {
    if (!j["targetPath"].is_string()) detail::expected("an object path", j["targetPath"]);
    v.target_path = j["targetPath"].get<std::string>();
  }
  v.operation = j["operation"].get<std::string>();
  if (j.contains("component")) {
    if (!j["component"].is_string()) detail::expected("a component type name", j["component"]);
    v.component = j["component"].get<std::string>();
  }
  if (j.contains("argument")) v.argument = read_arg(j["argument"]);
  // Checked once every object of the file exists.
  read_object_ref(j["target"], ctx, [&v](GameObject& o) {
    // `v` is captured by reference, so it must stay at its address until this has run.
    Component* c = find_receiver(o, v.component, v.operation);
    if (!c) {
      if (!v.component.empty() && !o.get_component(v.component))
        throw LoadError("\"" + o.path() + "\" has no component " + v.component);
      throw LoadError("\"" + o.path() + "\" has no operation \"" + v.operation + "\"");
    }
    const Operation* op = c->component_class()->find_operation(v.operation);
    if (!op)
      throw LoadError(std::string(c->type_name()) + " has no operation \"" + v.operation + "\"");
    // Only a trial conversion: the result is dropped and `v.argument` stays as written.
    Arg converted;
    if (arg_type_of(v.argument) != ArgType::None && !convert_arg(*op, v.argument, converted))
      throw LoadError(std::string(c->type_name()) + "." + op->name + " takes " +
                      arg_type_name(op->arg) + ", not " + arg_type_name(arg_type_of(v.argument)));
    v.target = Ref<GameObject>(o);
  });
}

Json FieldCodec<BoundCall>::write(const BoundCall& v, SaveContext& ctx) {
  Json j = {{"target", write_object_ref(v.target.get(), ctx)}, {"operation", v.operation}};
  if (!v.component.empty()) j["component"] = v.component;
  if (arg_type_of(v.argument) != ArgType::None) j["argument"] = write_arg(v.argument);
  // Kept so that a copy can look its target up again once it is gone.
  if (!v.target_path.empty()) j["targetPath"] = v.target_path;
  // Reading refuses a null "target", so a binding whose object is gone falls back to its path
  // here.
  if (j["target"].is_null()) j["target"] = v.target_path;
  return j;
}

}  // namespace engine
