#pragma once
// What the runner's files share: the tables of step and printer kinds, the
// checks of a step's values, and the ways a step finds objects, components
// and fields. Only the runner's own files include it.
//
// Sections, one file each:
//   script_checks.cpp   the keys each kind takes, the kind a step names, numbers and arguments
//   scene_access.cpp    objects, components and fields by path; the live objects
//   input_steps.cpp     virtual inputs: axis, hold, release, press
//   window_steps.cpp    widgets on screen: click, slider, drag, touch, lift, screenshot
//   time_steps.cpp      frames, seconds, time_scale, wait_until
//   world_steps.cpp     the scene: load, move, call, message, set, remove, detach,
//                       activate, deactivate, place, spawn, clear_log
//   host_steps.cpp      the device and the host: set_keys, platform, host, clear_host
//   replay_steps.cpp    a recorded session: seed, screen, events, digest
//   printers.cpp        every printed value
//   scenario_runner.cpp running a script, the registry of kinds, --list

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/runner/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

namespace app::runner {

using engine::Json;

std::map<std::string, ScenarioRunner::Step>& steps();
std::map<std::string, ScenarioRunner::Printer>& printers();

// Each family adds its kinds to the tables above.
void register_input_steps();
void register_window_steps();
void register_time_steps();
void register_world_steps();
void register_host_steps();
void register_replay_steps();
void register_printers();

// ---- script checks (script_checks.cpp) ---------------------------------------

// The keys each kind of step (and of printed value) takes beside its own
// name, so that a misspelt key stops the script instead of being ignored.
// A kind added without a list is not checked this way.
using KeyLists = std::map<std::string, std::set<std::string>>;
const KeyLists& step_options();
const KeyLists& print_options();

// The one kind a step or a printed value names among `kinds`; `what` is
// "step" or "print" for messages. Empty when it names none.
std::string step_kind(const Json& obj, const std::map<std::string, ScenarioRunner::Step>& kinds);
std::string print_kind(const Json& obj,
                       const std::map<std::string, ScenarioRunner::Printer>& kinds);

// Whether a touch-only run (RunnerOptions::touch_only) takes a step of
// `kind`, before the scene starts or once it is there.
bool touch_only_allows(const std::string& kind, bool scene_started);

// Checked numbers of a step. Each value is checked as the engine will take
// it (a float, an int), so that nothing rounds to 0, overflows to infinity or
// wraps on the way.
constexpr float kMinDt = 1e-4f;  // seconds per frame
constexpr float kMaxDt = 1.0f;
constexpr std::int64_t kMaxFrames = 1000000;  // per step
constexpr double kMaxTimeScale = 100;
constexpr std::int64_t kMaxDragSteps = 1000;
constexpr float kMaxTouchOffset = 10000;

std::int64_t whole_in(const Json& v, const char* key, std::int64_t lo, std::int64_t hi);
float float_in(const Json& v, const char* key, float lo, float hi);
// Any finite number that a float holds (positions, axis and slider values).
float finite_float(const Json& v, const char* key);
// A step's frame length: 0.02 s unless it says, 0 for frames where time stands.
float dt_of(const Json& step);

std::string path_arg(const Json& step, const char* key);
std::string name_arg(const Json& step, const char* key, const char* what);
engine::Vec3 vec3_arg(const Json& step, const char* key);
bool flag_arg(const Json& step, const char* key);
std::string input_name(const Json& step, const char* key);
engine::Arg arg_of(const Json& step);

// ---- objects, components and fields (scene_access.cpp) -----------------------

engine::Component& component_at(engine::Engine& e, const Json& step, const char* path_key);

// The one component of `type` on the object at the step's `key` path.
template <class T>
T& typed_component_at(engine::Engine& e, const Json& step, const char* key, const char* type) {
  const std::string path = path_arg(step, key);
  T* c = ScenarioRunner::object_at(e, path).get_component<T>();
  if (!c) throw ScriptError("object \"" + path + "\" has no " + type + " component");
  return *c;
}

// Paths from the scene root for printed references.
class PrintContext : public engine::SaveContext {
 public:
  Json object_ref(const engine::GameObject* o) override {
    return o ? Json(o->unique_path()) : Json();
  }
};

// Resolves references of a value set from a script by their paths in the
// running scene, at once, as the scene loader resolves a file's references.
class ScriptLoadContext : public engine::LoadContext {
 public:
  explicit ScriptLoadContext(engine::Engine& e) : engine_(e) {}
  engine::Engine& engine() override { return engine_; }
  void resolve_object(const std::string& path,
                      std::function<void(engine::GameObject&)> assign) override;

 private:
  engine::Engine& engine_;
};

Json field_value(engine::Component& c, const std::string& name);
// One component as a scene file would write it, with its enabled flag and
// its run-time state beside.
Json component_json(const engine::Component& c);
Json vec_json(const engine::Vec3& v);

// Every live object from the roots down, in scene order (removed ones, gone
// at the end of the frame, left out).
std::vector<const engine::GameObject*> live_objects(const engine::Engine& e);
// True when the object at `path` is there and not being removed.
bool exists_at(const engine::Engine& e, const std::string& path);

// A call's argument list as `op` takes it: numbers, texts, truth values and
// null as they are; for an object or component parameter, a path (or null).
std::vector<engine::OpValue> args_of(engine::Engine& e, const engine::Operation& op,
                                     const Json& args);
// What an operation returned: a number, text, truth value, an object's or a
// component's object path, or null.
Json value_json(const engine::OpValue& v);

engine::Prefab prefab_arg(engine::Engine& e, const Json& step, const char* key);

}  // namespace app::runner
