// The scene: loading it, moving and placing objects, calling their
// operations, sending messages, setting fields, removing, detaching,
// switching and copying objects.

#include "app/runner/runner_internal.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace app::runner {

namespace {

// Accepts the target only as {"static": "Class"}: one key, with a string value. The size test
// refuses {"static": "Shop", "arg": 1} instead of ignoring its second key, and contains() comes
// before the lookup because reading an absent key of a const Json is undefined. Whether the class
// exists is settled later, by find_static.
std::string static_class_arg(const Json& target) {
  if (target.size() != 1 || !target.contains("static") || !target["static"].is_string())
    throw ScriptError("a static call is {\"static\": \"Class\"}");
  return target["static"].get<std::string>();
}

}  // namespace

// Stores this group's handlers in the step table under the key a script names them by. An
// assignment replaces a handler that already has that name, so the order of registrations decides
// which one runs when two share a key.
void register_world_steps() {
  auto& s = steps();
  // {"load": "Broken", "expect_error": true} prints the error and goes on; a
  // load that then succeeds is the script's error.
  s["load"] = [](ScenarioRunner& r, const Json& step) {
    if (!step["load"].is_string()) throw ScriptError("\"load\" must be a scene name or path");
    bool expect_error = false;
    // Without the flag a failed load ends the script. A flag of another type is refused before the
    // scene is touched.
    if (const auto it = step.find("expect_error"); it != step.end()) {
      if (!it->is_boolean()) throw ScriptError("\"expect_error\" must be true or false");
      expect_error = it->get<bool>();
    }
    const std::string error = r.engine().load_scene_now(step["load"].get<std::string>());
    if (!expect_error) {
      if (!error.empty()) throw ScriptError(error);
      return;
    }
    if (error.empty())
      throw ScriptError("scene \"" + step["load"].get<std::string>() +
                        "\" loaded although an error was expected");
    r.emit(Json{{"load", step["load"]}, {"error", error}});
  };
  s["move"] = [](ScenarioRunner& r, const Json& step) {
    engine::GameObject& o = ScenarioRunner::object_at(r.engine(), path_arg(step, "move"));
    try {
      o.transform().set_position(
          engine::detail::read_vec<3>(ScenarioRunner::need(step, "position")));
    } catch (const engine::LoadError& e) {
      throw ScriptError(std::string("\"position\": ") + e.what());
    }
  };
  // {"call": "Path", "component": "Type", "op": "Name", "arg": 1} or with
  // "args": [...] for an operation's whole list; {"call": {"static": "Class"},
  // "op": ...} for a static one. With "print": true the outcome is printed
  // (what it returned, or its failure) and the script goes on.
  s["call"] = [](ScenarioRunner& r, const Json& step) {
    const Json& op_name = ScenarioRunner::need(step, "op");
    if (!op_name.is_string()) throw ScriptError("\"op\" must be an operation name");
    const std::string op = op_name.get<std::string>();
    bool print = false;
    if (const auto it = step.find("print"); it != step.end()) {
      if (!it->is_boolean()) throw ScriptError("\"print\" of a call must be true or false");
      print = it->get<bool>();
    }
    if (step.contains("arg") && step.contains("args"))
      throw ScriptError("a call takes \"arg\" or \"args\", not both");

    const Json& target = step["call"];
    engine::Component* c = nullptr;
    // A failed lookup of the operation is kept as text instead of being thrown here, so that with
    // "print" it can become the printed error. A missing object or component still throws from
    // component_at, whatever "print" says.
    const engine::Operation* found = nullptr;
    std::string error;
    if (target.is_object()) {
      if (step.contains("component"))
        throw ScriptError("a static call names its class, not a component");
      const std::string cls = static_class_arg(target);
      found = engine::Registry::instance().find_static(cls, op);
      if (!found) error = cls + " has no static operation \"" + op + "\"";
    } else {
      c = &component_at(r.engine(), step, "call");
      const engine::ComponentClass* cls = c->component_class();
      // A component without a class description has no operations to search, so it gets the same
      // error as an unknown name.
      found = cls ? cls->find_operation(op) : nullptr;
      if (!found) error = std::string(c->type_name()) + " has no operation \"" + op + "\"";
    }

    Json line{{"call", target}, {"op", op}};
    // A static call leaves c null, and its printed line then has no "component" key.
    if (c) line["component"] = step["component"];
    engine::OpValue returned;
    bool done = false;
    // Two routes lead to the operation. Registry::call serves a component's operation that returns
    // nothing and takes no list, when the step has no "args". Static calls, operations with a
    // result, list operations and steps with "args" go through call_with, which can also fill in
    // the returned value.
    try {
      if (!found) {
        // Refused: printed, or the script's error below.
      } else if (c && !step.contains("args") && found->arg != engine::ArgType::List &&
                 found->result == engine::ValueType::None) {
        // One argument or none, as a button or a delayed call passes it.
        done = engine::Registry::call(*c, op, arg_of(step), &error);
      } else {
        // Both spellings end as one array: "arg": 5 becomes [5], and a step with neither key gives
        // []. The two were refused together above, so the push cannot add to a list the script
        // wrote.
        Json args = Json::array();
        if (step.contains("args")) args = step["args"];
        if (step.contains("arg")) args.push_back(step["arg"]);
        done = engine::Registry::call_with(*found, c, args_of(r.engine(), *found, args), &returned,
                                           &error);
      }
    } catch (const ScriptError&) {
      // A mistake in the step itself, such as an "arg" that arg_of cannot read, ends the script
      // even with "print". Other exceptions become the printed outcome.
      throw;
    } catch (const std::exception& e) {
      if (!print) throw;
      line["error"] = e.what();
      r.emit(line);
      return;
    }
    if (!print) {
      if (!done) throw ScriptError(error);
      return;
    }
    if (done) {
      line["done"] = true;
      // After the Registry::call route nothing has written to returned, so its default value is
      // what gets converted here.
      line["returned"] = value_json(returned);
    } else {
      line["error"] = error;
    }
    r.emit(line);
  };
  s["message"] = [](ScenarioRunner& r, const Json& step) {
    const std::string target = path_arg(step, "message");
    const Json& op = ScenarioRunner::need(step, "op");
    if (!op.is_string()) throw ScriptError("\"op\" must be an operation name");
    // Asked separately from sending, so that a missing target and a refused message give different
    // errors.
    if (!r.engine().find(target)) throw ScriptError("no active object named \"" + target + "\"");
    if (!r.engine().send_message(target, op.get<std::string>(), arg_of(step)))
      throw ScriptError("\"" + target + "\" did not take message \"" + op.get<std::string>() +
                        "\"");
  };
  // {"set": "Player", "component": "PlayerController", "name": "fireRate", "value": 0.1}
  s["set"] = [](ScenarioRunner& r, const Json& step) {
    engine::Component& c = component_at(r.engine(), step, "set");
    const Json& name = ScenarioRunner::need(step, "name");
    if (!name.is_string()) throw ScriptError("\"name\" must be a field name");
    // "enabled", as a scene file's component may carry it.
    if (name == "enabled") {
      // This branch returns before the field lookup, so a class's own field called "enabled"
      // cannot be reached by this step.
      const Json& on = ScenarioRunner::need(step, "value");
      if (!on.is_boolean()) throw ScriptError("\"enabled\" must be true or false");
      c.set_enabled(on.get<bool>());
      return;
    }
    const engine::ComponentClass* cls = c.component_class();
    const engine::Field* f = cls ? cls->find_field(name.get<std::string>()) : nullptr;
    if (!f)
      throw ScriptError(std::string(c.type_name()) + " has no field \"" + name.get<std::string>() +
                        "\"");
    if (!f->settable)
      throw ScriptError(std::string(c.type_name()) + "." + f->name +
                        " is run-time state and cannot be set");
    ScriptLoadContext ctx(r.engine());
    try {
      // References in the value are resolved by path during this read, so an object the value
      // names must already be in the scene.
      f->read(c, ScenarioRunner::need(step, "value"), ctx);
    } catch (const engine::LoadError& e) {
      throw ScriptError(std::string(c.type_name()) + "." + f->name + ": " + e.what());
    }
  };
  // {"remove": "Levels/Level0/Zone"}: gone at the end of the next frame.
  s["remove"] = [](ScenarioRunner& r, const Json& step) {
    r.engine().destroy(ScenarioRunner::object_at(r.engine(), path_arg(step, "remove")));
  };
  // {"detach": "Player/Voice"}: to the scene root, keeping its world pose.
  s["detach"] = [](ScenarioRunner& r, const Json& step) {
    ScenarioRunner::object_at(r.engine(), path_arg(step, "detach")).detach_from_parent();
  };
  s["activate"] = [](ScenarioRunner& r, const Json& step) {
    ScenarioRunner::object_at(r.engine(), path_arg(step, "activate")).set_active(true);
  };
  s["deactivate"] = [](ScenarioRunner& r, const Json& step) {
    ScenarioRunner::object_at(r.engine(), path_arg(step, "deactivate")).set_active(false);
  };
  // {"place": "Player", "position": [0, 1, 5], "rotation": [0, 90, 0], "local": false}
  s["place"] = [](ScenarioRunner& r, const Json& step) {
    engine::Transform& t =
        ScenarioRunner::object_at(r.engine(), path_arg(step, "place")).transform();
    if (!step.contains("position") && !step.contains("rotation"))
      throw ScriptError("\"place\" needs a \"position\" or a \"rotation\"");
    const bool local = flag_arg(step, "local");
    // The two parts are independent: a step with a "position" alone leaves the rotation as it was,
    // and the other way round.
    if (step.contains("position")) {
      const engine::Vec3 p = vec3_arg(step, "position");
      local ? t.set_local_position(p) : t.set_position(p);
    }
    if (step.contains("rotation")) {
      const engine::Vec3 degrees = vec3_arg(step, "rotation");
      local ? t.set_local_euler_angles(degrees) : t.set_euler_angles(degrees);
    }
  };
  // {"spawn": "Bullet", "position": [0, 1, 0], "rotation": [0, 0, 0],
  //  "parent": "Levels", "name": "Shot1"}
  s["spawn"] = [](ScenarioRunner& r, const Json& step) {
    // The template, pose, parent and name are all checked before instantiate, so a wrong argument
    // leaves no stray copy in the scene.
    const engine::Prefab prefab = prefab_arg(r.engine(), step, "spawn");
    const engine::Vec3 position =
        step.contains("position") ? vec3_arg(step, "position") : engine::Vec3(0);
    const engine::Quat rotation = step.contains("rotation")
                                      ? engine::quat_from_euler(vec3_arg(step, "rotation"))
                                      : engine::Quat(1, 0, 0, 0);
    engine::GameObject* parent = nullptr;
    if (step.contains("parent"))
      parent = &ScenarioRunner::object_at(r.engine(), path_arg(step, "parent"));
    std::string name;
    if (step.contains("name")) {
      name = name_arg(step, "name", "a name without \"/\"");
      // Paths such as Levels/Level0/Zone use the slash as their separator, so an object with one
      // in its name could not be addressed by path.
      if (name.find('/') != std::string::npos)
        throw ScriptError("\"name\" must be a name without \"/\"");
    }
    engine::GameObject* copy = r.engine().instantiate(prefab, position, rotation, parent);
    if (!copy) throw ScriptError("template \"" + prefab.name() + "\" could not be copied");
    if (!name.empty()) copy->set_name(name);
  };
  s["clear_log"] = [](ScenarioRunner&, const Json&) { engine::Log::clear_recent(); };
  s["clear_audio"] = [](ScenarioRunner& r, const Json&) {
    r.engine().service<engine::Audio>().clear_events();
  };
}

}  // namespace app::runner
