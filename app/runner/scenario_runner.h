#pragma once
// The scenario runner: plays a scene headless under a JSON script and prints
// what the script asks for, so that a designer, a test or a bug report can
// replay a situation without writing C++. It drives the engine only; it knows
// nothing of the game's own classes.
//
// Script:
//   { "scene": "GamePlay",            // optional: name from the build list or a file path
//     "steps": [ STEP, ... ] }
// Steps, run in order (the README lists them all with an example):
//   {"set_keys": {"Cash": 30000}}            stored keys (saved at once)
//   {"platform": "Android"}                  Desktop, Android or IOS
//   {"load": "GamePlay"}                     load a scene now
//   {"frames": 50, "dt": 0.02}               advance frames of a given length (0: time stands)
//   {"seconds": 2.5, "dt": 0.02}             advance by real frame time
//   {"time_scale": 0.5}
//   {"click": "Canvas/Pause"}                press and release a button, by path
//   {"slider": "Canvas/Throttle", "value": 0.7}
//   {"drag": "Canvas/TouchPad", "delta": [30, 0], "steps": 3}
//   {"axis": "Horizontal1", "value": 1}
//   {"press": "FireMissile"} {"hold": "FireBullets"} {"release": "FireBullets"}
//   {"move": "Player", "position": [0, 0, 5]}
//   {"call": "GameController", "component": "GameManager", "op": "ReducePlayerHealth", "arg": 10}
//   {"call": "Main Camera", "component": "ShakeObject", "op": "ShakeCamera", "args": [0.5, 1]}
//   {"call": {"static": "AdvertisingSystem"}, "op": "ADShowReward", "args": ["Reward"]}
//   {"message": "AdManager", "op": "ReceiveRewardFromAndroid", "arg": "ok"}   ("arg" optional)
//   {"host": {"answer": "fail", "delay": 0.5, "channel": "OPPO"}}   the desktop host
//   {"host": {"absent": true, "missing": ["ADShowBanner"], "throws": ["init"],
//             "promo_init": false}}
//   {"set": "Player", "component": "PlayerController", "name": "fireRate", "value": 0.1}
//   {"remove": "Path"} {"detach": "Path"}
//   {"touch": "Canvas/Fire", "finger": 1} {"lift": 1}    a finger held on a widget
//   {"touch": "Canvas/Stick", "offset": [0, 70], "reference": true}   a stick pushed, in the
//       canvas's reference pixels (the same push at every screen size; so too a drag's "delta")
//   {"wait_until": {"key": "Cash", "at_least": 500}, "timeout": 5}
//       (or a "field" / "active" / "exists" / "pressable" condition, with "equals";
//        "else": "continue" prints how it ended instead of failing)
//   {"activate": "Path"} {"deactivate": "Path"}
//   {"place": "Path", "position": [x, y, z], "rotation": [pitch, yaw, roll], "local": false}
//   {"spawn": "Template", "position": [..], "rotation": [..], "parent": "Path", "name": "Shot1"}
//   {"load": "Name", "expect_error": true}    prints the error and goes on
//   {"call": ..., "print": true}              prints what it returned (or its failure) and goes on
//   {"clear_log": true} {"clear_host": true} {"clear_audio": true}
//   {"print": WHAT}
// WHAT: {"key": "Cash"} | {"saved": "Cash"} |
//       {"field": "Path", "component": "Type", "name": "field"} |
//       {"active": "Path"} | {"text": "Path"} | {"transform": "Path"} |
//       {"enabled": "Path", "component": "Type"} | "time" | "audio" | "log" |
//       "host" (the calls made into the host so far) | {"object": "Path"} |
//       {"exists": "Path"} | {"count": "Name"} | {"copies": "Template"} |
//       {"animator": "Path"} | {"particles": "Path"} | "fade" | "app" |
//       {"pressable": "Path"} (would a click or touch be taken now) |
//       "layout" (the touch targets the screen's edge cuts now)
// Paths: "Parent/Name#2" is the second child called Name.
// A step names one kind and only the keys of that kind; numbers are checked
// as the engine takes them (see the README for the ranges).
// Output: one JSON object per printed value on standard output. A bad script,
// an unknown path, component, field or operation stops the run with one line
// on standard error and a non-zero exit code.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/data/field_codec.h"

namespace engine {
class Engine;
class Window;
}  // namespace engine

namespace app {

// Watches a run from outside its script, as the game's headless
// demonstration prints a mission's progress while a script plays it. The
// runner tells it when the run's engine is made, after every frame the script
// runs (the scene as it would be drawn), and when the script ends.
class RunWatcher {
 public:
  virtual ~RunWatcher() = default;
  // The engine is made; stored keys set before the scene may not be there yet.
  virtual void started(engine::Engine&) {}
  virtual void frame(engine::Engine&) = 0;
  // `error` is the runner's error line, empty when every step ran. The
  // engine still holds the scene and the store as the script left them.
  virtual void finished(engine::Engine&, const std::string& /*error*/) {}
};

struct RunnerOptions {
  std::filesystem::path assets_dir;
  std::optional<std::string> scene;  // from the command line; wins over the script's
  // The settings store's folder. Without one, each run has its own
  // temporary folder, removed at the end, so that no script touches a
  // player's progress.
  std::optional<std::filesystem::path> data_dir = std::nullopt;
  RunWatcher* watcher = nullptr;  // not owned; outlives the runner's runs
  // Plays in a real window (run-script --windowed): every frame is drawn,
  // and the "screenshot" step writes the last one as a PNG. `screen` is the
  // screen's (and the window's) size in pixels, in a window or not.
  bool windowed = false;
  std::optional<std::pair<int, int>> screen = std::nullopt;
  // Plays the script as a player's fingers only (run-script --touch-only):
  // once the scene is there, a step that a finger on the glass could not
  // make (a named input, a key, a call, a field set, an object moved, the
  // clock changed) stops the run. Time passing, waits and prints stay
  // allowed, and so do the stored keys, the device, the host and the screen
  // before the scene starts, as a phone would come to the game. A finger
  // takes only a widget wholly on the screen, and slides and swipes end on it.
  bool touch_only = false;
};

class ScenarioRunner {
 public:
  ScenarioRunner(RunnerOptions options, std::ostream& out);
  ~ScenarioRunner();

  // Runs a script; returns an error message, or empty on success.
  std::string run_file(const std::filesystem::path& script);
  std::string run(const engine::Json& script);

  // Adds a step kind: `name` is the key that marks the step.
  using Step = std::function<void(ScenarioRunner&, const engine::Json& step)>;
  static void add_step(const std::string& name, Step step);
  // Adds a kind of printed value ({"print": {"<name>": ...}} or "<name>").
  using Printer = std::function<engine::Json(ScenarioRunner&, const engine::Json& what)>;
  static void add_printer(const std::string& name, Printer printer);
  // Every step and printed value with the keys it takes, one JSON line each
  // ({"step": "frames", "keys": ["dt"]}; "keys" null where they are not
  // checked), from the lists the runner itself checks scripts against.
  static void list(std::ostream& out);

  engine::Engine& engine() { return *engine_; }
  // The run's window, or null when it plays headless.
  engine::Window* window() { return window_.get(); }
  // Whether the run plays fingers only (RunnerOptions::touch_only).
  bool touch_only() const { return options_.touch_only; }
  void run_step(const engine::Json& step);
  void emit(const engine::Json& value);
  // Helpers for steps: a value of the step, or a thrown error naming it.
  static const engine::Json& need(const engine::Json& step, const char* key);
  static engine::GameObject& object_at(engine::Engine& e, const std::string& path);

 private:
  std::string run_steps(const engine::Json& script);
  // Ends the engine and removes the store's temporary folder, if any.
  void remove_data_dir();

  RunnerOptions options_;
  std::ostream& out_;
  std::filesystem::path data_dir_;
  bool own_data_dir_ = false;   // a temporary folder, removed at the end
  bool watched_ = false;        // this run's engine was shown to the watcher
  bool scene_started_ = false;  // the steps before the scene have run
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Window> window_;  // goes before the engine
};

// Thrown by steps; the runner turns it into the one error line.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace app
