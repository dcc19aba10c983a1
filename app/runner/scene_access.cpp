// How steps and printers reach the running scene: objects and components by
// path, fields through the registry, and the live objects in scene order.

#include "app/runner/runner_internal.h"
#include "platform/data/registry.h"

namespace app::runner {

engine::Component& component_at(engine::Engine& e, const Json& step, const char* path_key) {
  const std::string path = path_arg(step, path_key);
  engine::GameObject& o = ScenarioRunner::object_at(e, path);
  const Json& type = ScenarioRunner::need(step, "component");
  if (!type.is_string()) throw ScriptError("\"component\" must be a type name");
  engine::Component* c = o.get_component(type.get<std::string>());
  if (!c)
    throw ScriptError("object \"" + path + "\" has no " + type.get<std::string>() + " component");
  return *c;
}

void ScriptLoadContext::resolve_object(const std::string& path,
                                       std::function<void(engine::GameObject&)> assign) {
  engine::GameObject* o = engine_.find_by_path(path);
  if (!o) throw engine::LoadError("no object at path \"" + path + "\"");
  assign(*o);
}

Json field_value(engine::Component& c, const std::string& name) {
  const engine::ComponentClass* cls = c.component_class();
  const engine::Field* f = cls ? cls->find_field(name) : nullptr;
  if (!f) throw ScriptError(std::string(c.type_name()) + " has no field \"" + name + "\"");
  PrintContext ctx;
  return f->write(c, ctx);
}

Json component_json(const engine::Component& c) {
  Json fields = Json::object();
  Json state = Json::object();
  if (const engine::ComponentClass* cls = c.component_class()) {
    PrintContext ctx;
    for (const engine::Field& f : cls->fields)
      (f.settable ? fields : state)[f.name] = f.write(c, ctx);
  }
  Json out{{"type", std::string(c.type_name())}, {"enabled", c.enabled()}, {"fields", fields}};
  if (!state.empty()) out["state"] = state;
  return out;
}

Json vec_json(const engine::Vec3& v) {
  return Json::array({v.x, v.y, v.z});
}

namespace {
void live_objects(const engine::GameObject& o, std::vector<const engine::GameObject*>& out) {
  if (o.removal_pending()) return;
  out.push_back(&o);
  for (const engine::GameObject* child : o.children()) live_objects(*child, out);
}
}  // namespace

std::vector<const engine::GameObject*> live_objects(const engine::Engine& e) {
  std::vector<const engine::GameObject*> out;
  for (const engine::GameObject* root : e.roots()) live_objects(*root, out);
  return out;
}

bool exists_at(const engine::Engine& e, const std::string& path) {
  const engine::GameObject* o = e.find_by_path(path);
  return o && !o->removal_pending();
}

engine::Prefab prefab_arg(engine::Engine& e, const Json& step, const char* key) {
  const std::string name = name_arg(step, key, "a template name");
  try {
    return engine::load_prefab(e, name);
  } catch (const engine::LoadError& error) {
    throw ScriptError(error.what());
  }
}

}  // namespace app::runner
