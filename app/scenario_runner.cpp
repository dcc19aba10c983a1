/*
 * Runs a JSON script against a fresh engine and writes the results as JSON lines. A run makes the
 * store folder and the engine, applies the leading set_keys, platform and host steps, loads the
 * scene, then passes the remaining steps in order to handlers found by name in a shared table;
 * printed values have a second table. Handlers report mistakes by throwing, and run_steps turns
 * the exception into one line naming the step. Built-in handlers are registered once, ahead of
 * added ones, so an added step can replace a built-in. The engine must close before its store
 * folder is removed.
 */
#include "app/scenario_runner.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <set>
#include <sstream>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/host/desktop_host.h"
#include "platform/host/host_bridge.h"
#include "platform/input/virtual_input.h"
#include "platform/particles/particle_system.h"
#include "platform/render/fade_layer.h"
#include "platform/ui/widget_driver.h"

namespace app {

using engine::Json;

namespace {

// The map is built on the first call, so a step can be added during static initialization without
// meeting an unconstructed table. It belongs to the process, not to a runner: a step added once is
// there for later runners too.
std::map<std::string, ScenarioRunner::Step>& steps() {
  static std::map<std::string, ScenarioRunner::Step> s;
  return s;
}
// Kept apart from the steps because the two tables share names: "host" is a step that configures
// the desktop host and also a printed value that lists its calls.
std::map<std::string, ScenarioRunner::Printer>& printers() {
  static std::map<std::string, ScenarioRunner::Printer> p;
  return p;
}

// The keys each kind of step (and of printed value) takes beside its own
// name, so that a misspelt key stops the script instead of being ignored.
// A kind added without a list is not checked this way.
using KeyLists = std::map<std::string, std::set<std::string>>;
// Maps a kind to the keys it accepts beside its own; an empty set means none. {"frames": 10, "dt":
// 0.05} passes, while {"frames": 10, "delta": 0.05} is refused by kind_of. A new option of a
// listed step must be added here as well as in its handler, or scripts that use it stop with an
// unknown key.
const KeyLists& step_options() {
  static const KeyLists k = {{"set_keys", {}},
                             {"platform", {}},
                             {"load", {"expect_error"}},
                             {"frames", {"dt"}},
                             {"seconds", {"dt"}},
                             {"time_scale", {}},
                             {"click", {}},
                             {"slider", {"value"}},
                             {"drag", {"delta", "steps"}},
                             {"axis", {"value"}},
                             {"hold", {}},
                             {"release", {}},
                             {"press", {}},
                             {"move", {"position"}},
                             {"call", {"component", "op", "arg", "print"}},
                             {"message", {"op", "arg"}},
                             {"host", {}},
                             {"set", {"component", "name", "value"}},
                             {"remove", {}},
                             {"detach", {}},
                             {"touch", {"finger", "offset"}},
                             {"lift", {}},
                             {"wait_until", {"timeout", "dt"}},
                             {"activate", {}},
                             {"deactivate", {}},
                             {"place", {"position", "rotation", "local"}},
                             {"spawn", {"position", "rotation", "parent", "name"}},
                             {"clear_log", {}},
                             {"clear_host", {}},
                             {"print", {}}};
  return k;
}
// Applies to the object inside "print", not to the step around it. In {"print": {"enabled": "Main
// Camera", "component": "MouseLook"}} it is this table that permits "component".
const KeyLists& print_options() {
  static const KeyLists k = {{"input", {}},
                             {"key", {}},
                             {"field", {"component", "name"}},
                             {"active", {}},
                             {"text", {}},
                             {"audio", {}},
                             {"time", {}},
                             {"log", {}},
                             {"scene", {}},
                             {"host", {}},
                             {"saved", {}},
                             {"transform", {}},
                             {"enabled", {"component"}},
                             {"object", {}},
                             {"exists", {}},
                             {"count", {}},
                             {"copies", {}},
                             {"animator", {}},
                             {"particles", {}},
                             {"fade", {}},
                             {"app", {}}};
  return k;
}

// The one kind a step or a printed value names among `kinds`; `what` is
// "step" or "print" for messages.
template <class Map>
std::string kind_of(const Json& obj, const Map& kinds, const KeyLists& options, const char* what) {
  // Gathers the matching keys instead of stopping at the first, so that a step naming two kinds
  // can be refused with both names. It follows that an option must not share its name with a
  // registered kind. "print" stays out of the step table for this reason: registered there,
  // {"call": ..., "print": true} would name two kinds.
  std::vector<std::string> found;
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (kinds.count(it.key())) found.push_back(it.key());
  // "print" is a step of its own, or an option of a step that names its kind
  // ({"call": ..., "print": true}).
  if (found.empty() && std::string(what) == "step" && obj.contains("print")) return "print";
  // No kind at all is left to the caller, which words the error with the whole step or value in
  // it.
  if (found.empty()) return {};
  if (found.size() > 1)
    throw ScriptError(std::string("one ") + what + " names two kinds, \"" + found[0] + "\" and \"" +
                      found[1] + "\"");
  const std::string& kind = found.front();
  if (const auto known = options.find(kind); known != options.end())
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (it.key() != kind && !known->second.count(it.key()))
        throw ScriptError("unknown key \"" + it.key() + "\" in a \"" + kind + "\" " + what);
  return kind;
}

// Checks the type of the value and nothing more; whether the object exists is found out by the
// lookup that uses the path.
std::string path_arg(const Json& step, const char* key) {
  const Json& v = ScenarioRunner::need(step, key);
  if (!v.is_string()) throw ScriptError(std::string("\"") + key + "\" must be an object path");
  return v.get<std::string>();
}

// A step without "arg" gives a default Arg, which is how a call or message without an argument is
// made. A value that read_arg refuses is rethrown with the key's name in front, so the script's
// author sees which key was wrong.
engine::Arg arg_of(const Json& step) {
  const auto it = step.find("arg");
  if (it == step.end()) return {};
  try {
    return engine::read_arg(*it);
  } catch (const engine::LoadError& e) {
    throw ScriptError(std::string("\"arg\": ") + e.what());
  }
}

// Follows path, object, type name and component in turn, with an error of its own for each, so
// callers get a valid reference or an exception. The path sits under the key that names the kind
// ("call", "set", "field"), hence path_key. Once this returns, "component" is known to be present
// and a string, and callers read it again without checking.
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

// Paths from the scene root for printed references.
class PrintContext : public engine::SaveContext {
 public:
  // A reference to nothing prints as JSON null, which a reader can tell from a path.
  Json object_ref(const engine::GameObject* o) override { return o ? Json(o->path()) : Json(); }
};

// Reads settable fields and run-time state alike, since it does not look at the settable flag.
// That lets a script print or wait for values that the "set" step refuses to change. A component
// without a class description is reported as lacking the field.
Json field_value(engine::Component& c, const std::string& name) {
  const engine::ComponentClass* cls = c.component_class();
  const engine::Field* f = cls ? cls->find_field(name) : nullptr;
  if (!f) throw ScriptError(std::string(c.type_name()) + " has no field \"" + name + "\"");
  PrintContext ctx;
  return f->write(c, ctx);
}

// Checked numbers of a step. Each value is checked as the engine will take
// it (a float, an int), so that nothing rounds to 0, overflows to infinity or
// wraps on the way.
constexpr float kMinDt = 1e-4f;  // seconds per frame
// The range from kMinDt to kMaxDt leaves out 0, which dt_of lets through on its own.
constexpr float kMaxDt = 1.0f;
// Well inside the range of an int, so the casts of checked counts before run_frames lose nothing.
constexpr std::int64_t kMaxFrames = 1000000;  // per step
constexpr double kMaxTimeScale = 100;
constexpr std::int64_t kMaxDragSteps = 1000;
// The error text of the "touch" step spells this number out, so the two have to change together.
constexpr float kMaxTouchOffset = 10000;

// The JSON library keeps non-negative and negative integers as different types, so the value is
// read by the type it has. The range test comes first; with it passed, an unsigned value is at
// most hi and the conversion to a signed one cannot overflow.
std::int64_t whole_in(const Json& v, const char* key, std::int64_t lo, std::int64_t hi) {
  if (!engine::json_integer_in(v, lo, hi))
    throw ScriptError(std::string("\"") + key + "\" must be a whole number from " +
                      std::to_string(lo) + " to " + std::to_string(hi));
  return v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                                : v.get<std::int64_t>();
}

float float_in(const Json& v, const char* key, float lo, float hi) {
  // A value that is no number becomes NaN, so that the one range test below refuses wrong types as
  // well as wrong sizes. The test sees the float, not the number as written: a "dt" of 1e-50 has
  // become 0 by then and falls below kMinDt.
  const float f = v.is_number() ? v.get<float>() : std::nanf("");
  // The negated form matters: comparisons with NaN are false, so f < lo || f > hi would let it
  // through.
  if (!(f >= lo && f <= hi)) {
    std::ostringstream range;
    range << lo << " to " << hi;
    throw ScriptError(std::string("\"") + key + "\" must be a number from " + range.str());
  }
  return f;
}

// Any finite number that a float holds (positions, axis and slider values).
float finite_float(const Json& v, const char* key) {
  constexpr float kMax = std::numeric_limits<float>::max();
  // With the largest finite float as the bound on both sides, infinity fails the comparison too.
  return float_in(v, key, -kMax, kMax);
}

// Without "dt" a frame lasts 0.02 s, or 50 frames to a game second. An exact 0 is accepted ahead
// of the range check, which would refuse it; callers that need time to pass, such as "seconds" and
// "wait_until", turn 0 away themselves.
float dt_of(const Json& step) {
  const auto it = step.find("dt");
  if (it == step.end()) return 0.02f;
  // A frame of length 0 runs every phase without advancing time.
  if (it->is_number() && it->get<double>() == 0) return 0.0f;
  return float_in(*it, "dt", kMinDt, kMaxDt);
}

// Registers time, scene, call, input and widget steps together with the simpler printers. A step
// handler may read step["its own name"] without a check, because run_step chose it by finding that
// key. Other keys go through need(), find() or contains() first, since reading an absent key of a
// const Json is undefined.
void register_core_steps() {
  auto& s = steps();
  s["set_keys"] = [](ScenarioRunner& r, const Json& step) {
    const Json& keys = step["set_keys"];
    if (!keys.is_object()) throw ScriptError("\"set_keys\" must map key names to integers");
    for (auto it = keys.begin(); it != keys.end(); ++it) {
      // Checked before the value is narrowed: 3000000000 is above the 32-bit maximum of 2147483647
      // and is refused here instead of wrapping to a negative number.
      if (!engine::json_integer_in(*it, INT32_MIN, INT32_MAX))
        throw ScriptError("stored key \"" + it.key() + "\" must be a 32-bit integer");
      r.engine().settings().set(it.key(), it->get<std::int32_t>());
    }
    // Saved once, after the whole map is stored. The "saved" printer reads the store's folder, so
    // without this it would not show the new values yet.
    r.engine().settings().save();
  };
  // {"load": "Broken", "expect_error": true} prints the error and goes on; a
  // load that then succeeds is the script's error.
  s["load"] = [](ScenarioRunner& r, const Json& step) {
    if (!step["load"].is_string()) throw ScriptError("\"load\" must be a scene name or path");
    bool expect_error = false;
    if (const auto it = step.find("expect_error"); it != step.end()) {
      if (!it->is_boolean()) throw ScriptError("\"expect_error\" must be true or false");
      expect_error = it->get<bool>();
    }
    // The loader answers with an error text, empty on success, so the two branches below read the
    // same string in opposite ways.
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
  s["frames"] = [](ScenarioRunner& r, const Json& step) {
    const auto n = whole_in(step["frames"], "frames", 0, kMaxFrames);
    r.engine().run_frames(static_cast<int>(n), dt_of(step));
  };
  s["seconds"] = [](ScenarioRunner& r, const Json& step) {
    const Json& n = step["seconds"];
    const float dt = dt_of(step);
    // Frames of length 0 would never add up to any time.
    if (dt <= 0 && n.is_number() && n.get<double>() > 0)
      throw ScriptError("\"dt\" of \"seconds\" must be above 0");
    // The limit depends on the step's dt: with a dt of 0.5 it is 1000000 * 0.5 = 500000 seconds.
    // With a dt of 0 it is 0 as well, so a request for 0 seconds is still accepted.
    const double max_seconds = static_cast<double>(kMaxFrames) * dt;
    if (!n.is_number() || !(n.get<double>() >= 0 && n.get<double>() <= max_seconds)) {
      std::ostringstream what;
      what << "\"seconds\" must be a number from 0 to " << max_seconds << " (" << kMaxFrames
           << " frames of " << dt << " s)";
      throw ScriptError(what.str());
    }
    r.engine().run_seconds(n.get<double>(), dt);
  };
  // A scale of 0 is allowed and makes game time stand still while frames go on; "wait_until" has a
  // limit on frames for that case.
  s["time_scale"] = [](ScenarioRunner& r, const Json& step) {
    r.engine().clock().set_time_scale(
        float_in(step["time_scale"], "time_scale", 0, static_cast<float>(kMaxTimeScale)));
  };
  s["move"] = [](ScenarioRunner& r, const Json& step) {
    engine::GameObject& o = ScenarioRunner::object_at(r.engine(), path_arg(step, "move"));
    // read_vec reports a malformed vector as a LoadError, which says nothing of the key it came
    // from. The catch adds the name.
    try {
      o.transform().set_position(
          engine::detail::read_vec<3>(ScenarioRunner::need(step, "position")));
    } catch (const engine::LoadError& e) {
      throw ScriptError(std::string("\"position\": ") + e.what());
    }
  };
  s["call"] = [](ScenarioRunner& r, const Json& step) {
    engine::Component& c = component_at(r.engine(), step, "call");
    const Json& op = ScenarioRunner::need(step, "op");
    if (!op.is_string()) throw ScriptError("\"op\" must be an operation name");
    bool print = false;
    if (const auto it = step.find("print"); it != step.end()) {
      if (!it->is_boolean()) throw ScriptError("\"print\" of a call must be true or false");
      print = it->get<bool>();
    }
    std::string error;
    // Without "print" a refused call ends the script here, and an exception from the operation
    // itself travels up to run_steps, which ends the run too.
    if (!print) {
      if (!engine::Registry::call(c, op.get<std::string>(), arg_of(step), &error))
        throw ScriptError(error);
      return;
    }
    // Printed: the outcome is the output, and the script goes on. An
    // operation returns nothing; its failure is a refused call or a thrown
    // error.
    Json line{{"call", step["call"]}, {"component", step["component"]}, {"op", op}};
    try {
      if (engine::Registry::call(c, op.get<std::string>(), arg_of(step), &error))
        line["done"] = true;
      else
        line["error"] = error;
    } catch (const ScriptError&) {
      // Thrown when "arg" cannot be read, for example. That is the script's own mistake and not an
      // outcome of the operation, so it ends the run even with "print".
      throw;
    } catch (const std::exception& e) {
      // The line is still emitted below, so an operation that throws and a call that is refused
      // both show up under "error".
      line["error"] = e.what();
    }
    r.emit(line);
  };
  s["message"] = [](ScenarioRunner& r, const Json& step) {
    const std::string target = path_arg(step, "message");
    const Json& op = ScenarioRunner::need(step, "op");
    if (!op.is_string()) throw ScriptError("\"op\" must be an operation name");
    // Looked up before sending so that the script learns whether the target was missing or the
    // message was not taken.
    if (!r.engine().find(target)) throw ScriptError("no active object named \"" + target + "\"");
    if (!r.engine().send_message(target, op.get<std::string>(), arg_of(step)))
      throw ScriptError("\"" + target + "\" did not take message \"" + op.get<std::string>() +
                        "\"");
  };

  s["platform"] = [](ScenarioRunner& r, const Json& step) {
    const Json& v = step["platform"];
    static const std::map<std::string, engine::PlatformKind> kinds = {
        {"Desktop", engine::PlatformKind::Desktop},
        {"Android", engine::PlatformKind::Android},
        {"IOS", engine::PlatformKind::IOS}};
    // A value that is not a string takes the same way out as an unknown name: both give end(), and
    // one error covers them.
    const auto it = v.is_string() ? kinds.find(v.get<std::string>()) : kinds.end();
    if (it == kinds.end()) throw ScriptError("\"platform\" must be Desktop, Android or IOS");
    r.engine().service<engine::AppSettings>().set_platform(it->second);
  };

  // Widgets are used as a player would: pointer events at the widget's place,
  // which take effect in the next frame the script runs.
  s["click"] = [](ScenarioRunner& r, const Json& step) {
    // The driver answers with an error text, empty when the gesture was accepted. The slider, drag
    // and touch steps read its answer the same way.
    const std::string error = engine::WidgetDriver::click(r.engine(), path_arg(step, "click"));
    if (!error.empty()) throw ScriptError(error);
  };
  s["slider"] = [](ScenarioRunner& r, const Json& step) {
    const float v = finite_float(ScenarioRunner::need(step, "value"), "value");
    const std::string error =
        engine::WidgetDriver::move_slider(r.engine(), path_arg(step, "slider"), v);
    if (!error.empty()) throw ScriptError(error);
  };
  s["drag"] = [](ScenarioRunner& r, const Json& step) {
    engine::Vec2 delta;
    try {
      delta = engine::detail::read_vec<2>(ScenarioRunner::need(step, "delta"));
    } catch (const engine::LoadError& e) {
      throw ScriptError(std::string("\"delta\": ") + e.what());
    }
    // One step unless the script asks for more. The count is held to 1 to 1000 by whole_in, so the
    // cast to int is exact.
    int steps_count = 1;
    if (step.contains("steps"))
      steps_count = static_cast<int>(whole_in(step["steps"], "steps", 1, kMaxDragSteps));
    const std::string error =
        engine::WidgetDriver::drag(r.engine(), path_arg(step, "drag"), delta, steps_count);
    if (!error.empty()) throw ScriptError(error);
  };
  // Shared by the input steps and the "input" printer. The handlers capture it by value because
  // they stay in the tables after this function returns, when a reference to this local would
  // dangle.
  auto input_name = [](const Json& step, const char* key) {
    const Json& v = step[key];
    if (!v.is_string() || v.get<std::string>().empty())
      throw ScriptError(std::string("\"") + key + "\" must be a virtual input name");
    return v.get<std::string>();
  };
  s["axis"] = [input_name](ScenarioRunner& r, const Json& step) {
    const float v = finite_float(ScenarioRunner::need(step, "value"), "value");
    r.engine().service<engine::VirtualInput>().set_axis(input_name(step, "axis"), v);
  };
  // Nothing is queued to let go again, unlike in "press", so the input stays held until a
  // "release" step or other code releases it.
  s["hold"] = [input_name](ScenarioRunner& r, const Json& step) {
    r.engine().service<engine::VirtualInput>().press(input_name(step, "hold"));
  };
  s["release"] = [input_name](ScenarioRunner& r, const Json& step) {
    r.engine().service<engine::VirtualInput>().release(input_name(step, "release"));
  };
  // A tap: down in the next frame, up in the one after.
  s["press"] = [input_name](ScenarioRunner& r, const Json& step) {
    const std::string name = input_name(step, "press");
    auto& input = r.engine().service<engine::VirtualInput>();
    input.press(name);
    // The two queued calls are nested because each one waits for a frame: the outer call does
    // nothing but queue the inner one, which lets go a frame later. Queuing the release directly
    // would lose the frame in which the input is seen held. The name is captured by value since
    // this handler has long returned by then.
    input.queue([name](engine::VirtualInput& in) {
      in.queue([name](engine::VirtualInput& later) { later.release(name); });
    });
  };

  auto& p = printers();
  p["input"] = [input_name](ScenarioRunner& r, const Json& what) {
    const std::string name = input_name(what, "input");
    const auto& in = r.engine().service<engine::VirtualInput>();
    return Json{{"input", name},
                {"axis", in.axis(name)},
                {"held", in.button(name)},
                {"down", in.button_down(name)},
                {"up", in.button_up(name)}};
  };
  // Everything the sources played so far, oldest first.
  p["audio"] = [](ScenarioRunner& r, const Json&) {
    // The events are not cleared by printing, so a second "audio" print repeats them. "log" below
    // behaves differently and starts afresh.
    Json events = Json::array();
    for (const engine::AudioEvent& e : r.engine().service<engine::Audio>().events())
      events.push_back(Json{{"source", e.source},
                            {"clip", e.clip},
                            {"kind", engine::audio_event_kind_name(e.kind)},
                            {"volume", e.volume},
                            {"pitch", e.pitch},
                            {"time", e.time}});
    return Json{{"audio", events}};
  };
  p["key"] = [](ScenarioRunner& r, const Json& what) {
    const Json& key = what["key"];
    if (!key.is_string()) throw ScriptError("\"key\" must be a stored key name");
    return Json{{"key", key}, {"value", r.engine().settings().get(key.get<std::string>())}};
  };
  p["field"] = [](ScenarioRunner& r, const Json& what) {
    engine::Component& c = component_at(r.engine(), what, "field");
    const Json& name = ScenarioRunner::need(what, "name");
    if (!name.is_string()) throw ScriptError("\"name\" must be a field name");
    // Both "field" and "component" are known to be present here, because component_at has already
    // needed them.
    return Json{{"field", what["field"]},
                {"component", what["component"]},
                {"name", name},
                {"value", field_value(c, name.get<std::string>())}};
  };
  p["active"] = [](ScenarioRunner& r, const Json& what) {
    // A path that leads nowhere is an error here. A script that wants to ask whether an object is
    // there should print "exists", which answers false.
    engine::GameObject& o = ScenarioRunner::object_at(r.engine(), path_arg(what, "active"));
    return Json{{"active", what["active"]}, {"value", o.active_in_hierarchy()}};
  };
  p["text"] = [](ScenarioRunner& r, const Json& what) {
    const std::string path = path_arg(what, "text");
    engine::GameObject& o = ScenarioRunner::object_at(r.engine(), path);
    // Found by type name and read through the field table, so this printer does not depend on the
    // widget's own class.
    engine::Component* c = o.get_component("Text");
    if (!c) throw ScriptError("object \"" + path + "\" has no Text component");
    return Json{{"text", path}, {"value", field_value(*c, "text")}};
  };
  p["time"] = [](ScenarioRunner& r, const Json&) {
    const engine::Clock& c = r.engine().clock();
    return Json{{"time", c.time()},
                {"real_time", c.real_time()},
                {"time_scale", c.time_scale()},
                {"frame", c.frame_count()}};
  };
  // Every line written since the last "log" print (or "clear_log"), those
  // the console did not show (the game's log switch off) marked hidden.
  p["log"] = [](ScenarioRunner&, const Json&) {
    Json lines = Json::array();
    const auto& text = engine::Log::recent();
    const auto& hidden = engine::Log::recent_hidden();
    // The two lists run in parallel. The size test covers a hidden list that is shorter than the
    // text list; lines beyond its end count as shown.
    for (std::size_t i = 0; i < text.size(); ++i)
      lines.push_back(Json{{"text", text[i]}, {"hidden", i < hidden.size() && hidden[i]}});
    // Cleared after the loop, because text and hidden may refer to the log's own storage and lines
    // holds the copies by now.
    engine::Log::clear_recent();
    return Json{{"log", lines}};
  };
  p["scene"] = [](ScenarioRunner& r, const Json&) {
    return Json{{"scene", r.engine().active_scene_name()},
                {"index", r.engine().active_scene_index()}};
  };
}

// The desktop host: what it answers to rewarded videos, after how long, and
// the channel its activity reports; and the calls made into it so far.
void register_host_steps() {
  steps()["host"] = [](ScenarioRunner& r, const Json& step) {
    const Json& how = step["host"];
    if (!how.is_object()) throw ScriptError("\"host\" must be an object of answer, delay, channel");
    // There is no desktop host when the bridge talks to another one, and these settings then have
    // nothing to act on.
    engine::DesktopHost* host = r.engine().service<engine::HostBridge>().desktop();
    if (!host) throw ScriptError("the game is not on the desktop host");
    // Settings take effect one by one as they are read, so those ahead of a bad one have been
    // applied by the time it throws.
    for (auto it = how.begin(); it != how.end(); ++it) {
      if (it.key() == "answer") {
        // A value of another type becomes nullopt, the same as an unknown word, so one error
        // serves for both.
        const auto answer =
            it->is_string() ? engine::parse_desktop_answer(it->get<std::string>()) : std::nullopt;
        if (!answer) throw ScriptError("\"answer\" must be \"Reward\", \"fail\" or \"none\"");
        host->set_answer(*answer);
      } else if (it.key() == "delay") {
        if (!it->is_number() || it->get<double>() < 0)
          throw ScriptError("\"delay\" must be a number of seconds >= 0");
        host->set_answer_delay(it->get<double>());
      } else if (it.key() == "channel") {
        if (!it->is_string() && !it->is_null())
          throw ScriptError("\"channel\" must be a string, or null for none");
        // null takes the channel away, which is not the same as setting it to an empty string.
        host->set_channel(it->is_null() ? std::nullopt
                                        : std::optional<std::string>(it->get<std::string>()));
      } else {
        // step_options covers the keys of the step and not those inside this object, so a misspelt
        // setting has to be caught here.
        throw ScriptError("unknown host setting \"" + it.key() + "\"");
      }
    }
  };
  printers()["host"] = [](ScenarioRunner& r, const Json&) {
    Json calls = Json::array();
    for (const engine::HostCall& c : r.engine().service<engine::HostBridge>().calls()) {
      Json call{{"target", c.target}, {"method", c.method}, {"args", c.args}};
      // Written only for a call that failed, so a reader can test for the key itself.
      if (!c.error.empty()) call["error"] = c.error;
      calls.push_back(std::move(call));
    }
    return Json{{"host", calls}};
  };
}

// ---- objects, fields, waits and the saved store ------------------------------

// Resolves references of a value set from a script by their paths in the
// running scene, at once, as the scene loader resolves a file's references.
class ScriptLoadContext : public engine::LoadContext {
 public:
  // Keeps a reference, so the engine has to outlive the context. The "set" handler makes one on
  // its stack for a single read.
  explicit ScriptLoadContext(engine::Engine& e) : engine_(e) {}
  engine::Engine& engine() override { return engine_; }
  void resolve_object(const std::string& path,
                      std::function<void(engine::GameObject&)> assign) override {
    // The object must exist now, because nothing is kept back for a later pass. The LoadError
    // thrown otherwise is caught by the "set" handler, which adds the component type and the field
    // name.
    engine::GameObject* o = engine_.find_by_path(path);
    if (!o) throw engine::LoadError("no object at path \"" + path + "\"");
    assign(*o);
  }

 private:
  engine::Engine& engine_;
};

// The same [x, y, z] form that vec3_arg takes, so a printed position can be copied into a "place"
// step.
Json vec_json(const engine::Vec3& v) {
  return Json::array({v.x, v.y, v.z});
}

// The value a waited-for condition reads now, and its description for the
// time-out line.
Json condition_value(ScenarioRunner& r, const Json& what, std::string* label) {
  // Read again before every frame of the wait. The order of the tests decides if a condition names
  // more than one kind: "field" is tried first, "key" last. A missing object ends the wait at once
  // for "field" and "active", as the lookup throws, whereas "exists" gives false and the wait goes
  // on.
  if (what.contains("field")) {
    engine::Component& c = component_at(r.engine(), what, "field");
    const Json& name = ScenarioRunner::need(what, "name");
    if (!name.is_string()) throw ScriptError("\"name\" must be a field name");
    *label = what["field"].get<std::string>() + " " + what["component"].get<std::string>() + "." +
             name.get<std::string>();
    return field_value(c, name.get<std::string>());
  }
  if (what.contains("active")) {
    const std::string path = path_arg(what, "active");
    *label = "active " + path;
    return ScenarioRunner::object_at(r.engine(), path).active_in_hierarchy();
  }
  if (what.contains("exists")) {
    const std::string path = path_arg(what, "exists");
    *label = "exists " + path;
    const engine::GameObject* o = r.engine().find_by_path(path);
    // An object marked for removal can still be found by its path until the frame ends, so the
    // mark is tested as well. Without it, waiting for "exists" to be false would take longer than
    // the "exists" printer suggests.
    return o && !o->removal_pending();
  }
  if (what.contains("key")) {
    const Json& key = what["key"];
    if (!key.is_string()) throw ScriptError("\"key\" must be a stored key name");
    *label = "key " + key.get<std::string>();
    return r.engine().settings().get(key.get<std::string>());
  }
  throw ScriptError(
      "\"wait_until\" needs a \"field\", \"active\", \"exists\" or \"key\" condition");
}

bool condition_holds(const Json& value, const Json& what) {
  // JSON equality goes by type as well as value: 3 equals 3.0, but true does not equal 1 and "3"
  // does not equal 3.
  if (what.contains("equals")) return value == what["equals"];
  const Json& least = what["at_least"];
  // A value that is not a number cannot reach "at_least", so such a wait runs until its time-out.
  // The bound itself was checked to be a number before the first call.
  return value.is_number() && value.get<double>() >= least.get<double>();
}

void register_scene_steps() {
  auto& s = steps();
  // {"set": "Player", "component": "PlayerController", "name": "fireRate", "value": 0.1}
  s["set"] = [](ScenarioRunner& r, const Json& step) {
    engine::Component& c = component_at(r.engine(), step, "set");
    const Json& name = ScenarioRunner::need(step, "name");
    if (!name.is_string()) throw ScriptError("\"name\" must be a field name");
    // "enabled", as a scene file's component may carry it.
    if (name == "enabled") {
      // Handled ahead of the field table and through set_enabled, so it works for components whose
      // class has no such field.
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
    // Such fields can be printed and waited for, but writing them from a script is refused.
    if (!f->settable)
      throw ScriptError(std::string(c.type_name()) + "." + f->name +
                        " is run-time state and cannot be set");
    // Lets the value name objects by path. They are looked up during the read below, so they must
    // exist when the step runs.
    ScriptLoadContext ctx(r.engine());
    try {
      f->read(c, ScenarioRunner::need(step, "value"), ctx);
    } catch (const engine::LoadError& e) {
      throw ScriptError(std::string(c.type_name()) + "." + f->name + ": " + e.what());
    }
  };
  // {"remove": "Levels/Level0/Zone"}: gone at the end of the next frame.
  s["remove"] = [](ScenarioRunner& r, const Json& step) {
    // Until the removal takes place the object can still be found by path, but "exists", "count"
    // and "copies" already leave it out.
    r.engine().destroy(ScenarioRunner::object_at(r.engine(), path_arg(step, "remove")));
  };
  // {"detach": "Player/Voice"}: to the scene root, keeping its world pose.
  s["detach"] = [](ScenarioRunner& r, const Json& step) {
    ScenarioRunner::object_at(r.engine(), path_arg(step, "detach")).detach_from_parent();
  };
  // {"wait_until": {"key": "Cash", "at_least": 500}, "timeout": 5, "dt": 0.02}
  s["wait_until"] = [](ScenarioRunner& r, const Json& step) {
    const Json& what = step["wait_until"];
    if (!what.is_object()) throw ScriptError("\"wait_until\" must be a condition object");
    // The two answers are equal when both keys are given or neither is, and both cases are
    // refused.
    if (what.contains("equals") == what.contains("at_least"))
      throw ScriptError("\"wait_until\" needs one of \"equals\" and \"at_least\"");
    if (what.contains("at_least") && !what["at_least"].is_number())
      throw ScriptError("\"at_least\" must be a number");
    const Json& timeout = ScenarioRunner::need(step, "timeout");
    if (!timeout.is_number() || timeout.get<double>() <= 0)
      throw ScriptError("\"timeout\" must be a positive number of game seconds");
    const float dt = dt_of(step);
    // With frames of length 0 the clock would stand still, and the wait could not end by its
    // time-out.
    if (dt <= 0) throw ScriptError("\"dt\" of a wait must be above 0");
    engine::Clock& clock = r.engine().clock();
    // A moment on the game clock, not a number of frames, so a change of time scale during the
    // wait moves the frame in which it is reached.
    const double until = clock.time() + timeout.get<double>();
    // Game time may crawl (slow motion) or stand still (paused): give up
    // after as many frames as a hundredth of the speed would need.
    const double frame_budget = std::ceil(timeout.get<double>() / dt) * 100 + 100;
    std::string label;
    // For a timeout of 5 and a dt of 0.5 the budget is ceil(10) * 100 + 100 = 1100 frames. At
    // normal speed the clock ends the wait after 10 frames; with time paused the budget ends it
    // after 1100.
    for (double frames = 0;; ++frames) {
      const Json value = condition_value(r, what, &label);
      // Tested before the frame runs and before the time-out, so a condition that holds already
      // costs no frame, and one that comes true in the last frame still counts.
      if (condition_holds(value, what)) return;
      if (clock.time() >= until || frames >= frame_budget)
        throw ScriptError("wait_until timed out after " + timeout.dump() +
                          " game seconds: " + label + " is " + value.dump());
      r.engine().step(dt);
    }
  };

  // {"touch": "Canvas/PlayerControls/Fire", "finger": 1} keeps a finger down
  // on a widget (an on-screen fire button) until {"lift": 1}.
  auto finger_of = [](const Json& v) {
    if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 9)
      throw ScriptError("a finger is a whole number from 1 to 9");
    // Finger 1 becomes the driver's pointer + 101 and finger 9 the driver's pointer + 109, which
    // keeps them apart from the driver's own. "touch" and "lift" must share this mapping, or a
    // lift would release another pointer.
    return engine::WidgetDriver::kDriverPointer + 100 + v.get<int>();
  };
  // With "offset": [x, y] the finger then slides that many screen pixels
  // from the centre and stays there: an on-screen stick pushed and held.
  s["touch"] = [finger_of](ScenarioRunner& r, const Json& step) {
    // Finger 1 unless the step says otherwise; "lift" has no default and must name the finger.
    const int finger = finger_of(step.value("finger", Json(1)));
    engine::Vec2 offset(0);
    if (step.contains("offset")) {
      try {
        offset = engine::detail::read_vec<2>(step["offset"]);
      } catch (const engine::LoadError& e) {
        throw ScriptError(std::string("\"offset\": ") + e.what());
      }
      // The limit holds for each axis by itself: [9000, 9000] passes, although that is more than
      // 10000 pixels along the diagonal.
      if (std::fabs(offset.x) > kMaxTouchOffset || std::fabs(offset.y) > kMaxTouchOffset)
        throw ScriptError("\"offset\" is at most 10000 pixels each way");
    }
    const std::string error =
        engine::WidgetDriver::press(r.engine(), path_arg(step, "touch"), finger, offset);
    if (!error.empty()) throw ScriptError(error);
  };
  s["lift"] = [finger_of](ScenarioRunner& r, const Json& step) {
    engine::WidgetDriver::release(r.engine(), finger_of(step["lift"]));
  };

  auto& p = printers();
  // {"print": {"transform": "Player"}}: world position and Euler angles
  // (pitch, yaw, roll in degrees, each in [0, 360)).
  p["transform"] = [](ScenarioRunner& r, const Json& what) {
    const std::string path = path_arg(what, "transform");
    const engine::Transform& t = ScenarioRunner::object_at(r.engine(), path).transform();
    return Json{{"transform", path},
                {"position", vec_json(t.position())},
                {"rotation", vec_json(t.euler_angles())}};
  };
  // {"print": {"enabled": "Main Camera", "component": "MouseLook"}}
  p["enabled"] = [](ScenarioRunner& r, const Json& what) {
    engine::Component& c = component_at(r.engine(), what, "enabled");
    return Json{{"enabled", what["enabled"]},
                {"component", what["component"]},
                {"value", c.enabled()},
                {"live", c.is_live()}};
  };
  // {"print": {"saved": "Cash"}}: what a restart would read, beside the
  // running value.
  p["saved"] = [](ScenarioRunner& r, const Json& what) {
    const Json& key = what["saved"];
    if (!key.is_string()) throw ScriptError("\"saved\" must be a stored key name");
    engine::SettingsStore& running = r.engine().settings();
    // Opens a second store on the same folder, so values the game has changed but not saved yet
    // differ between "value" and "running".
    const engine::SettingsStore on_disk(running.folder(), engine::SettingsStore::OnDisk{});
    return Json{{"saved", key},
                {"value", on_disk.get(key.get<std::string>())},
                {"running", running.get(key.get<std::string>())}};
  };
}

// ---- whole objects, copies of templates, and the engine's services ---------

// Every live object from the roots down, in scene order (removed ones, gone
// at the end of the frame, left out).
void live_objects(const engine::GameObject& o, std::vector<const engine::GameObject*>& out) {
  // Returning here leaves out the whole branch, so the children of a removed object are not
  // counted either. A parent comes before its children in the list, which the "copies" printer
  // relies on for its order.
  if (o.removal_pending()) return;
  out.push_back(&o);
  for (const engine::GameObject* child : o.children()) live_objects(*child, out);
}
// Collects the roots' branches into one list. The pointers belong to the scene, so use the list
// within the step that asked for it and do not keep it across frames.
std::vector<const engine::GameObject*> live_objects(const engine::Engine& e) {
  std::vector<const engine::GameObject*> out;
  for (const engine::GameObject* root : e.roots()) live_objects(*root, out);
  return out;
}

// The text in what completes the sentence "must be ...", so each caller says in its own words
// which name it expects. Empty names are refused along with other types.
std::string name_arg(const Json& step, const char* key, const char* what) {
  const Json& v = ScenarioRunner::need(step, key);
  if (!v.is_string() || v.get<std::string>().empty())
    throw ScriptError(std::string("\"") + key + "\" must be " + what);
  return v.get<std::string>();
}

engine::Vec3 vec3_arg(const Json& step, const char* key) {
  const Json& v = ScenarioRunner::need(step, key);
  if (!v.is_array() || v.size() != 3)
    throw ScriptError(std::string("\"") + key + "\" must be a list of 3 numbers");
  // Each number is checked as a float, so a value too large for one is an error and not an
  // infinite coordinate.
  return {finite_float(v[0], key), finite_float(v[1], key), finite_float(v[2], key)};
}

// An absent flag is false. Values such as 1 or "true" are refused, so a script cannot believe it
// has switched on something that was ignored.
bool flag_arg(const Json& step, const char* key) {
  const auto it = step.find(key);
  if (it == step.end()) return false;
  if (!it->is_boolean()) throw ScriptError(std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

// Turns a failed load of the template into a script error. "spawn" and "copies" both come through
// here, so a misspelt template name is an error when counting too, and not a count of 0.
engine::Prefab prefab_arg(engine::Engine& e, const Json& step, const char* key) {
  const std::string name = name_arg(step, key, "a template name");
  try {
    return engine::load_prefab(e, name);
  } catch (const engine::LoadError& error) {
    throw ScriptError(error.what());
  }
}

// One component as a scene file would write it, with its enabled flag and
// its run-time state beside.
Json component_json(const engine::Component& c) {
  // Fields that can be set go to "fields", the rest to "state", so a reader sees which of them a
  // "set" step would accept.
  Json fields = Json::object();
  Json state = Json::object();
  if (const engine::ComponentClass* cls = c.component_class()) {
    PrintContext ctx;
    for (const engine::Field& f : cls->fields)
      (f.settable ? fields : state)[f.name] = f.write(c, ctx);
  }
  Json out{{"type", std::string(c.type_name())}, {"enabled", c.enabled()}, {"fields", fields}};
  // "state" is left out when there is none, while "fields" is printed even if empty, as it is for
  // a component without a class description.
  if (!state.empty()) out["state"] = state;
  return out;
}

// The one component of `type` on the object at the step's `key` path.
template <class T>
T& typed_component_at(engine::Engine& e, const Json& step, const char* key, const char* type) {
  // T decides which component is found; type is just its name for the error text, and the caller
  // has to keep the two in agreement.
  const std::string path = path_arg(step, key);
  T* c = ScenarioRunner::object_at(e, path).get_component<T>();
  if (!c) throw ScriptError("object \"" + path + "\" has no " + type + " component");
  return *c;
}

constexpr std::size_t kNewestCopies = 5;

void register_object_steps() {
  auto& s = steps();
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
    // A step with neither would do nothing, which is more likely a mistake than a wish.
    if (!step.contains("position") && !step.contains("rotation"))
      throw ScriptError("\"place\" needs a \"position\" or a \"rotation\"");
    const bool local = flag_arg(step, "local");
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
    // The arguments are read in full before instantiate below, so an error in one of them leaves
    // the scene without a half-made copy.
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
      if (name.find('/') != std::string::npos)
        throw ScriptError("\"name\" must be a name without \"/\"");
    }
    // The parent may be null, for a step without "parent". The script's name is given afterwards,
    // and without one the copy keeps the name instantiate gave it.
    engine::GameObject* copy = r.engine().instantiate(prefab, position, rotation, parent);
    if (!copy) throw ScriptError("template \"" + prefab.name() + "\" could not be copied");
    if (!name.empty()) copy->set_name(name);
  };
  s["clear_log"] = [](ScenarioRunner&, const Json&) { engine::Log::clear_recent(); };
  s["clear_host"] = [](ScenarioRunner& r, const Json&) {
    r.engine().service<engine::HostBridge>().clear_calls();
  };

  auto& p = printers();
  // {"print": {"object": "Player"}}: everything about one object.
  p["object"] = [](ScenarioRunner& r, const Json& what) {
    const std::string path = path_arg(what, "object");
    const engine::GameObject& o = ScenarioRunner::object_at(r.engine(), path);
    const engine::Transform& t = o.transform();
    Json children = Json::array();
    // Names of the direct children only; their own children and components need a print of their
    // own. Children marked for removal are not filtered out here, unlike in live_objects.
    for (const engine::GameObject* c : o.children()) children.push_back(c->name());
    Json components = Json::array();
    for (const auto& c : o.components()) components.push_back(component_json(*c));
    return Json{{"object", path},
                {"active", o.active_self()},
                {"active_in_hierarchy", o.active_in_hierarchy()},
                {"position", vec_json(t.position())},
                {"rotation", vec_json(t.euler_angles())},
                {"local_position", vec_json(t.local_position())},
                {"local_rotation", vec_json(t.local_euler_angles())},
                {"scale", vec_json(t.local_scale())},
                {"tag", o.tag()},
                {"layer", o.layer()},
                {"children", children},
                {"components", components}};
  };
  p["exists"] = [](ScenarioRunner& r, const Json& what) {
    const engine::GameObject* o = r.engine().find_by_path(path_arg(what, "exists"));
    return Json{{"exists", what["exists"]}, {"value", o && !o->removal_pending()}};
  };
  p["count"] = [](ScenarioRunner& r, const Json& what) {
    const std::string name = name_arg(what, "count", "an object name");
    std::size_t n = 0;
    // The comparison adds 1 or 0. Names must match exactly, so a count of "Bullet" does not
    // include "Bullet2".
    for (const engine::GameObject* o : live_objects(r.engine())) n += o->name() == name;
    return Json{{"count", name}, {"value", n}};
  };
  // Live copies of a template, and the paths of the newest few (copies join
  // their parent's children last, so the newest are last in scene order).
  p["copies"] = [](ScenarioRunner& r, const Json& what) {
    const engine::Prefab prefab = prefab_arg(r.engine(), what, "copies");
    std::vector<const engine::GameObject*> copies;
    // Copies are recognised by the template they were made from and not by name, so one that
    // "spawn" has renamed is still counted.
    for (const engine::GameObject* o : live_objects(r.engine()))
      if (o->template_definition() == prefab.definition()) copies.push_back(o);
    Json newest = Json::array();
    // Of 8 copies the loop lists numbers 3 to 7, the last five. The size is compared before
    // subtracting because it is unsigned: with 3 copies, 3 - 5 would wrap to a huge index.
    for (std::size_t i = copies.size() > kNewestCopies ? copies.size() - kNewestCopies : 0;
         i < copies.size(); ++i)
      newest.push_back(copies[i]->path());
    return Json{{"copies", prefab.name()}, {"value", copies.size()}, {"newest", newest}};
  };
  p["animator"] = [](ScenarioRunner& r, const Json& what) {
    const auto& a = typed_component_at<engine::Animator>(r.engine(), what, "animator", "Animator");
    Json params = Json::object();
    for (std::size_t i = 0; i < a.parameter_count(); ++i) {
      const std::string_view name = a.parameter_name(i);
      switch (a.parameter_type(i)) {
        case engine::AnimatorParameterType::Float:
          params[std::string(name)] = a.get_float(name);
          break;
        case engine::AnimatorParameterType::Int:
          params[std::string(name)] = a.get_integer(name);
          break;
        case engine::AnimatorParameterType::Bool:
        case engine::AnimatorParameterType::Trigger:
          // A trigger is printed like a bool, so true means that it is set at this moment.
          params[std::string(name)] = a.get_bool(name);
          break;
      }
    }
    return Json{{"animator", what["animator"]},
                {"state", std::string(a.current_state())},
                {"normalized_time", a.normalized_time()},
                {"speed", a.speed()},
                {"parameters", params}};
  };
  p["particles"] = [](ScenarioRunner& r, const Json& what) {
    const auto& ps =
        typed_component_at<engine::ParticleSystem>(r.engine(), what, "particles", "ParticleSystem");
    return Json{{"particles", what["particles"]},
                {"playing", ps.is_playing()},
                {"stopped", ps.is_stopped()},
                {"count", ps.particle_count()}};
  };
  p["fade"] = [](ScenarioRunner& r, const Json&) {
    return Json{{"fade", r.engine().service<engine::FadeLayer>().opacity()}};
  };
  // The requests to the host loop: frames per second (-1: as fast as it can)
  // and the screen's sleep time-out (-1: never, -2: the device's setting).
  p["app"] = [](ScenarioRunner& r, const Json&) {
    const auto& a = r.engine().service<engine::AppSettings>();
    return Json{
        {"app",
         {{"target_frame_rate", a.target_frame_rate()}, {"sleep_timeout", a.sleep_timeout()}}}};
  };
}

// Tells a run's watcher that a frame ended: the last phase of every frame,
// after the scene renderer, whether or not a window draws.
class WatcherHook : public engine::Subsystem {
 public:
  explicit WatcherHook(engine::Engine&) {}
  int order() const override { return std::numeric_limits<int>::max(); }
  void render(engine::Engine& e) override {
    // The pointer is null until run_steps sets it, so a frame without a watcher passes through
    // here without effect.
    if (watcher) watcher->frame(e);
  }
  // Not owned. The watcher has to live as long as the engine may run frames.
  RunWatcher* watcher = nullptr;
};

std::filesystem::path make_temp_folder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "mission-game-run-XXXXXX").string();
  // mkdtemp replaces the six X characters inside the string and creates the folder in the same
  // step, so two runs at once cannot get the same one. After it, pattern holds the real path.
  if (!::mkdtemp(pattern.data())) throw ScriptError("cannot make a temporary folder for the store");
  return pattern;
}

}  // namespace

static void ensure_core_steps() {
  // The initializer of a static local runs once, even when several threads arrive together. The
  // comma operator calls the functions from left to right, and the closing true is just a value to
  // keep. If two of them set the same name, the later one wins.
  static const bool done = (register_core_steps(), register_host_steps(), register_scene_steps(),
                            register_object_steps(), true);
  (void)done;
}

void ScenarioRunner::add_step(const std::string& name, Step step) {
  // The built-ins must be in place first. Registered afterwards, they would overwrite an added
  // step that uses one of their names.
  ensure_core_steps();
  steps()[name] = std::move(step);
}
void ScenarioRunner::add_printer(const std::string& name, Printer printer) {
  ensure_core_steps();
  printers()[name] = std::move(printer);
}

void ScenarioRunner::list(std::ostream& out) {
  ensure_core_steps();
  auto line = [&out](const char* what, const std::string& name, const KeyLists& options) {
    const auto known = options.find(name);
    // null means that no list is known and the keys go unchecked; an empty array means that the
    // kind takes no further keys.
    const Json keys = known == options.end() ? Json() : Json(known->second);
    out << Json{{what, name}, {"keys", keys}}.dump() << '\n';
  };
  // "print" is added by hand because run_step handles it itself and it has no entry in the table.
  // The set also keeps the listing free of a duplicate should one be added.
  std::set<std::string> step_names{"print"};
  for (const auto& [name, step] : steps()) step_names.insert(name);
  for (const std::string& name : step_names) line("step", name, step_options());
  for (const auto& [name, printer] : printers()) line("print", name, print_options());
}

ScenarioRunner::ScenarioRunner(RunnerOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out) {
  ensure_core_steps();
}

ScenarioRunner::~ScenarioRunner() {
  remove_data_dir();
}

void ScenarioRunner::remove_data_dir() {
  // The engine saves the store as it closes, so it goes first.
  engine_.reset();
  // A folder given in the options belongs to the caller and is left alone; only one made for the
  // run is deleted.
  if (!data_dir_.empty() && own_data_dir_) {
    std::error_code ec;
    // The error_code form does not throw on a file that cannot be removed, which matters because
    // the destructor comes through here.
    std::filesystem::remove_all(data_dir_, ec);
  }
  // With the members reset, a second call finds nothing to do. That happens when the destructor
  // follows a run that was refused early.
  data_dir_.clear();
  own_data_dir_ = false;
}

// The reference points into the step, so it is valid as long as the step is. A key that is present
// with the value null passes; the type is the caller's to check.
const Json& ScenarioRunner::need(const Json& step, const char* key) {
  const auto it = step.find(key);
  if (it == step.end()) throw ScriptError(std::string("missing \"") + key + "\"");
  return *it;
}

// For steps that cannot go on without the object. It also returns an object already marked for
// removal if the path still finds it.
engine::GameObject& ScenarioRunner::object_at(engine::Engine& e, const std::string& path) {
  engine::GameObject* o = e.find_by_path(path);
  if (!o) throw ScriptError("no object at path \"" + path + "\"");
  return *o;
}

void ScenarioRunner::emit(const Json& value) {
  // dump() without an indent keeps a value on one line, and the flush makes it visible to a reader
  // at once, even if a later step crashes.
  out_ << value.dump() << '\n' << std::flush;
}

std::string ScenarioRunner::run_file(const std::filesystem::path& script) {
  try {
    return run(engine::SceneLoader::read_file(script, engine::kScriptFileLimits));
  } catch (const engine::LoadError& e) {
    // A script that cannot be read has no steps yet, so the error has the prefix "script" and no
    // step number. The watcher hears nothing of it.
    return std::string("script ") + e.what();
  }
}

std::string ScenarioRunner::run(const Json& script) {
  watched_ = false;  // the watcher hears only of this run's engine
  const std::string error = run_steps(script);
  // finished() pairs with started(): a run that failed before its engine was made calls neither.
  // The engine is still alive here, so the watcher can look at the final state.
  if (watched_) options_.watcher->finished(*engine_, error);
  return error;
}

std::string ScenarioRunner::run_steps(const Json& script) {
  // Declared outside the try so that the handlers at the end can name the step. It counts from 0
  // and the message adds 1: index 2 is reported as "step 3". Errors before the first step are
  // reported as step 1.
  std::size_t index = 0;
  try {
    if (!script.is_object()) throw ScriptError("a script must be a JSON object");
    for (auto it = script.begin(); it != script.end(); ++it)
      if (it.key() != "scene" && it.key() != "steps")
        throw ScriptError("unknown key \"" + it.key() + "\"");
    // The engine of the last run stays until now, so its state can be examined between runs. It
    // has to close before the members are given new values.
    remove_data_dir();
    // Set before the folder exists. If making it fails, data_dir_ is still empty and
    // remove_data_dir has nothing to delete.
    own_data_dir_ = !options_.data_dir;
    data_dir_ = options_.data_dir ? *options_.data_dir : make_temp_folder();
    engine_ =
        std::make_unique<engine::Engine>(engine::Engine::Options{options_.assets_dir, data_dir_});
    // The log is shared by the process, so lines of an earlier run are dropped here, along with
    // those written while this engine was built.
    engine::Log::clear_recent();
    if (options_.watcher) {
      engine_->service<WatcherHook>().watcher = options_.watcher;
      watched_ = true;
      options_.watcher->started(*engine_);
    }

    // A scene from the options takes precedence over the one in the script, which is then not even
    // checked for its type.
    std::optional<std::string> scene = options_.scene;
    if (!scene && script.contains("scene")) {
      if (!script["scene"].is_string()) throw ScriptError("\"scene\" must be a name or path");
      scene = script["scene"].get<std::string>();
    }
    const Json steps_list = script.value("steps", Json::array());
    if (!steps_list.is_array()) throw ScriptError("\"steps\" must be a list");
    // Keys, the platform and the host may be set before the scene starts, as
    // a player's saved progress would be there before the game opens.
    std::size_t first = 0;
    // Stops at the first step of another kind. In [platform, set_keys, frames, host] the first two
    // run before the scene loads, and the "host" step runs in its place after "frames".
    for (; first < steps_list.size(); ++first) {
      const Json& s = steps_list[first];
      if (!s.is_object() ||
          !(s.contains("set_keys") || s.contains("platform") || s.contains("host")))
        break;
      // Keeps the number right for an error thrown by one of these early steps.
      index = first;
      run_step(s);
    }
    if (scene) {
      // A failed load is reported as "scene: ..." since no step caused it. With no scene from
      // either source the remaining steps run without a load.
      const std::string error = engine_->load_scene_now(*scene);
      if (!error.empty()) return "scene: " + error;
    }
    // Goes on from where the early steps stopped, so none of them runs twice. The shared index is
    // the loop variable, as the handlers below need it.
    for (index = first; index < steps_list.size(); ++index) run_step(steps_list[index]);
  } catch (const ScriptError& e) {
    return "step " + std::to_string(index + 1) + ": " + e.what();
  } catch (const Json::exception& e) {
    return "step " + std::to_string(index + 1) + ": " + e.what();
  } catch (const std::exception& e) {
    // Anything else a step runs into (a bad file it loads, memory) still ends
    // the run with one line, and the store's folder is removed on the way.
    return "step " + std::to_string(index + 1) + ": " + e.what();
  }
  return {};
}

void ScenarioRunner::run_step(const Json& step) {
  if (!step.is_object() || step.empty()) throw ScriptError("a step must be a JSON object");
  const std::string kind = kind_of(step, steps(), step_options(), "step");
  if (kind.empty()) throw ScriptError("unknown step " + step.dump());
  if (kind == "print") {
    const Json& what = step["print"];
    std::string printed;
    if (what.is_string()) printed = what.get<std::string>();
    // A value is named by a plain string, as in {"print": "time"}, or by an object whose key gives
    // both the kind and its argument, as in {"print": {"key": "Cash"}}.
    if (what.is_object()) printed = kind_of(what, printers(), print_options(), "print");
    auto it = printers().find(printed);
    // Numbers, lists and objects without a known kind arrive here too: they leave printed empty,
    // which matches no printer.
    if (it == printers().end()) throw ScriptError("cannot print " + what.dump());
    emit(it->second(*this, what.is_object() ? what : Json::object()));
    return;
  }
  // The lookup cannot miss, because kind_of returns a key of this same table or "print", which was
  // dealt with above.
  steps().at(kind)(*this, step);
}

}  // namespace app
