// How steps and printers reach the running scene: objects and components by
// path, fields through the registry, and the live objects in scene order.

#include "app/runner/runner_internal.h"
#include "platform/data/registry.h"

namespace app::runner {

// The key that holds the path differs by kind, so the caller passes it: with "set", a step {"set":
// "Player", "component": "PlayerController"} looks up Player and then its PlayerController. A
// missing key, a value that is not text, an unknown path or an absent component throws
// ScriptError, so the reference returned always names a component that was found.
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

// Calls `assign` before returning, and only when the object exists. An unknown path throws
// LoadError here, not the ScriptError that object_at throws for the same failure.
void ScriptLoadContext::resolve_object(const std::string& path,
                                       std::function<void(engine::GameObject&)> assign) {
  engine::GameObject* o = engine_.find_by_path(path);
  if (!o) throw engine::LoadError("no object at path \"" + path + "\"");
  assign(*o);
}

// Reads a field whether or not it is settable, so a script can also print what component_json puts
// under "state". A component without a registered class fails like one that lacks the field.
Json field_value(engine::Component& c, const std::string& name) {
  const engine::ComponentClass* cls = c.component_class();
  const engine::Field* f = cls ? cls->find_field(name) : nullptr;
  if (!f) throw ScriptError(std::string(c.type_name()) + " has no field \"" + name + "\"");
  PrintContext ctx;
  return f->write(c, ctx);
}

// Sorts the registered fields by whether they can be set: settable ones go under "fields", the
// others under "state". "fields" is there even when empty, while "state" is left out when it has
// nothing.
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
// An object awaiting removal hides its whole subtree, and a parent comes before its children. If A
// has children B (pending, with a child C) and D, the result is A, D.
void live_objects(const engine::GameObject& o, std::vector<const engine::GameObject*>& out) {
  if (o.removal_pending()) return;
  out.push_back(&o);
  for (const engine::GameObject* child : o.children()) live_objects(*child, out);
}
}  // namespace

// The pointers are borrowed from the engine, so use the list before anything can destroy an
// object.
std::vector<const engine::GameObject*> live_objects(const engine::Engine& e) {
  std::vector<const engine::GameObject*> out;
  for (const engine::GameObject* root : e.roots()) live_objects(*root, out);
  return out;
}

// An object that is found but awaits removal counts as gone, which keeps this in line with
// live_objects.
bool exists_at(const engine::Engine& e, const std::string& path) {
  const engine::GameObject* o = e.find_by_path(path);
  return o && !o->removal_pending();
}

// The declared parameters matter only for object and component references; other values follow
// their JSON type. So [0.5, 1] gives a float and an int whatever the operation declares, and
// arguments beyond its parameter list are converted too, not refused here.
std::vector<engine::OpValue> args_of(engine::Engine& e, const engine::Operation& op,
                                     const Json& args) {
  if (!args.is_array()) throw ScriptError("\"args\" must be a list");
  std::vector<engine::OpValue> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Json& a = args[i];
    const std::string which = "argument " + std::to_string(i + 1);
    const engine::Param* p = i < op.params.size() ? &op.params[i] : nullptr;
    const bool reference =
        p && (p->type == engine::ValueType::Object || p->type == engine::ValueType::Component);
    if (a.is_null()) {
      out.emplace_back();
    } else if (reference && a.is_string()) {
      engine::GameObject& o = ScenarioRunner::object_at(e, a.get<std::string>());
      if (p->type == engine::ValueType::Object) {
        out.emplace_back(&o);
        continue;
      }
      // The class is null when the parameter names no component type or the registry does not know
      // it; the error then says "such" in place of a type name.
      const engine::ComponentClass* cls =
          p->component ? engine::Registry::instance().find(*p->component) : nullptr;
      engine::Component* c = cls ? o.get_component(cls->name) : nullptr;
      if (!c)
        throw ScriptError(which + ": object \"" + a.get<std::string>() + "\" has no " +
                          (cls ? cls->name : std::string("such")) + " component");
      out.emplace_back(c);
    } else if (a.is_boolean()) {
      out.emplace_back(a.get<bool>());
    } else if (a.is_string()) {
      out.emplace_back(a.get<std::string>());
    } else if (a.is_number_integer() && engine::json_integer_in(a, INT32_MIN, INT32_MAX)) {
      out.emplace_back(a.get<int>());
    } else if (a.is_number()) {
      // Fractions come here, and so do whole numbers that do not fit an int: 3000000001 becomes
      // the float 3000000000.
      out.emplace_back(finite_float(a, which.c_str()));
    } else {
      throw ScriptError(which + " must be a number, a text, true or false, null or a path");
    }
  }
  return out;
}

// A component prints as the path of its object, without its type, so it looks the same as the
// object itself. Null pointers and an empty value all print as null.
Json value_json(const engine::OpValue& v) {
  struct Visit {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(int i) const { return i; }
    Json operator()(float f) const { return f; }
    Json operator()(bool b) const { return b; }
    Json operator()(const std::string& s) const { return s; }
    Json operator()(engine::GameObject* o) const { return o ? Json(o->unique_path()) : Json(); }
    Json operator()(engine::Component* c) const {
      return c ? Json(c->game_object().unique_path()) : Json();
    }
  };
  return std::visit(Visit{}, v);
}

// Turns a LoadError into a ScriptError with the same text, so a template that fails to load reads
// like any other bad argument.
engine::Prefab prefab_arg(engine::Engine& e, const Json& step, const char* key) {
  const std::string name = name_arg(step, key, "a template name");
  try {
    return engine::load_prefab(e, name);
  } catch (const engine::LoadError& error) {
    throw ScriptError(error.what());
  }
}

}  // namespace app::runner
