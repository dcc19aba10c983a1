// Running a script: the registry of step and printer kinds, the list of
// them, and the loop that makes a run's engine and plays its steps. The kinds
// themselves live beside this file, by family (see runner_internal.h).

#include "app/runner/scenario_runner.h"

#include <cstdlib>
#include <limits>

#include "app/runner/runner_internal.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/math/random.h"
#include "platform/render/window.h"
#include "platform/ui/screen.h"

namespace app {

using engine::Json;

namespace runner {

std::map<std::string, ScenarioRunner::Step>& steps() {
  static std::map<std::string, ScenarioRunner::Step> s;
  return s;
}
std::map<std::string, ScenarioRunner::Printer>& printers() {
  static std::map<std::string, ScenarioRunner::Printer> p;
  return p;
}

}  // namespace runner

using runner::printers;
using runner::steps;

namespace {

// Tells a run's watcher that a frame ended: the last phase of every frame,
// after the scene renderer, whether or not a window draws.
class WatcherHook : public engine::Subsystem {
 public:
  explicit WatcherHook(engine::Engine&) {}
  int order() const override { return std::numeric_limits<int>::max(); }
  void render(engine::Engine& e) override {
    if (watcher) watcher->frame(e);
  }
  RunWatcher* watcher = nullptr;
};

// Shows each frame that a windowed run drew when the next one begins, so
// that until then a screenshot reads the frame just drawn.
class WindowPresenter : public engine::Subsystem {
 public:
  explicit WindowPresenter(engine::Engine&) {}
  int order() const override { return std::numeric_limits<int>::min(); }
  void input(engine::Engine&) override {
    if (window) window->present();
  }
  engine::Window* window = nullptr;
};

std::filesystem::path make_temp_folder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "mission-game-run-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw ScriptError("cannot make a temporary folder for the store");
  return pattern;
}

}  // namespace

static void ensure_core_steps() {
  static const bool done =
      (runner::register_input_steps(), runner::register_window_steps(),
       runner::register_time_steps(), runner::register_world_steps(), runner::register_host_steps(),
       runner::register_replay_steps(), runner::register_printers(), true);
  (void)done;
}

void ScenarioRunner::add_step(const std::string& name, Step step) {
  ensure_core_steps();
  steps()[name] = std::move(step);
}
void ScenarioRunner::add_printer(const std::string& name, Printer printer) {
  ensure_core_steps();
  printers()[name] = std::move(printer);
}

void ScenarioRunner::list(std::ostream& out) {
  ensure_core_steps();
  auto line = [&out](const char* what, const std::string& name, const runner::KeyLists& options) {
    const auto known = options.find(name);
    const Json keys = known == options.end() ? Json() : Json(known->second);
    out << Json{{what, name}, {"keys", keys}}.dump() << '\n';
  };
  std::set<std::string> step_names{"print"};
  for (const auto& [name, step] : steps()) step_names.insert(name);
  for (const std::string& name : step_names) line("step", name, runner::step_options());
  for (const auto& [name, printer] : printers()) line("print", name, runner::print_options());
  // The operations a "call" reaches: static ones by class, then each
  // component class's own, with their parameters and result.
  auto ops_json = [](const std::vector<engine::Operation>& ops) {
    Json list = Json::array();
    for (const engine::Operation& op : ops) {
      Json params = Json::array();
      for (const engine::Param& p : op.params) params.push_back(engine::value_type_name(p.type));
      list.push_back(Json{{"op", op.name},
                          {"args", params},
                          {"returns", op.result == engine::ValueType::None
                                          ? Json()
                                          : Json(engine::value_type_name(op.result))}});
    }
    return list;
  };
  const engine::Registry& registry = engine::Registry::instance();
  for (const auto& [name, ops] : registry.all_statics())
    out << Json{{"static", name}, {"ops", ops_json(*ops)}}.dump() << '\n';
  for (const engine::ComponentClass* cls : registry.all())
    if (!cls->operations.empty())
      out << Json{{"component", cls->name}, {"ops", ops_json(cls->operations)}}.dump() << '\n';
}

ScenarioRunner::ScenarioRunner(RunnerOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out) {
  ensure_core_steps();
}

ScenarioRunner::~ScenarioRunner() {
  remove_data_dir();
}

void ScenarioRunner::remove_data_dir() {
  // The engine saves the store as it closes, so it goes first, after the
  // window that draws it.
  window_.reset();
  engine_.reset();
  if (!data_dir_.empty() && own_data_dir_) {
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
  }
  data_dir_.clear();
  own_data_dir_ = false;
}

const Json& ScenarioRunner::need(const Json& step, const char* key) {
  const auto it = step.find(key);
  if (it == step.end()) throw ScriptError(std::string("missing \"") + key + "\"");
  return *it;
}

engine::GameObject& ScenarioRunner::object_at(engine::Engine& e, const std::string& path) {
  engine::GameObject* o = e.find_by_path(path);
  if (!o) throw ScriptError("no object at path \"" + path + "\"");
  return *o;
}

void ScenarioRunner::emit(const Json& value) {
  out_ << value.dump() << '\n' << std::flush;
}

std::string ScenarioRunner::run_file(const std::filesystem::path& script) {
  try {
    return run(engine::SceneLoader::read_file(script, engine::kScriptFileLimits));
  } catch (const engine::LoadError& e) {
    return std::string("script ") + e.what();
  }
}

std::string ScenarioRunner::run(const Json& script) {
  watched_ = false;  // the watcher hears only of this run's engine
  scene_started_ = false;
  const std::string error = run_steps(script);
  if (watched_) options_.watcher->finished(*engine_, error);
  return error;
}

std::string ScenarioRunner::run_steps(const Json& script) {
  std::size_t index = 0;
  try {
    if (!script.is_object()) throw ScriptError("a script must be a JSON object");
    for (auto it = script.begin(); it != script.end(); ++it)
      if (it.key() != "scene" && it.key() != "steps")
        throw ScriptError("unknown key \"" + it.key() + "\"");
    remove_data_dir();
    own_data_dir_ = !options_.data_dir;
    data_dir_ = options_.data_dir ? *options_.data_dir : make_temp_folder();
    engine_ =
        std::make_unique<engine::Engine>(engine::Engine::Options{options_.assets_dir, data_dir_});
    engine::Log::clear_recent();
    if (options_.screen)
      engine_->service<engine::Screen>().set_size(options_.screen->first, options_.screen->second);
    if (options_.windowed) {
      window_ = std::make_unique<engine::Window>(*engine_);
      engine::WindowOptions window_options;
      if (options_.screen) {
        window_options.width = options_.screen->first;
        window_options.height = options_.screen->second;
      }
      if (const std::string error = window_->open(window_options); !error.empty())
        throw ScriptError("the window: " + error);
      engine_->service<WindowPresenter>().window = window_.get();
    }
    // Every run draws the same random numbers unless its script seeds them.
    engine::Random::seed(engine::RandomGenerator::kDefaultSeed);
    if (options_.watcher) {
      engine_->service<WatcherHook>().watcher = options_.watcher;
      watched_ = true;
      options_.watcher->started(*engine_);
    }

    std::optional<std::string> scene = options_.scene;
    if (!scene && script.contains("scene")) {
      if (!script["scene"].is_string()) throw ScriptError("\"scene\" must be a name or path");
      scene = script["scene"].get<std::string>();
    }
    const Json steps_list = script.value("steps", Json::array());
    if (!steps_list.is_array()) throw ScriptError("\"steps\" must be a list");
    // Keys, the platform, the host, the seed and the screen may be set before
    // the scene starts, as a player's saved progress and device would be
    // there before the game opens.
    std::size_t first = 0;
    for (; first < steps_list.size(); ++first) {
      const Json& s = steps_list[first];
      if (!s.is_object() ||
          !(s.contains("set_keys") || s.contains("platform") || s.contains("host") ||
            s.contains("seed") || s.contains("screen") || s.contains("input_map")))
        break;
      index = first;
      run_step(s);
    }
    scene_started_ = true;
    if (scene) {
      const std::string error = engine_->load_scene_now(*scene);
      if (!error.empty()) return "scene: " + error;
    }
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
  const std::string kind = runner::step_kind(step, steps());
  if (kind.empty()) throw ScriptError("unknown step " + step.dump());
  if (options_.touch_only && !runner::touch_only_allows(kind, scene_started_))
    throw ScriptError("a touch-only run takes no \"" + kind +
                      "\" step: only a finger's (click, slider, drag, touch, lift), time, "
                      "waits and prints once the scene is there");
  if (kind == "print") {
    const Json& what = step["print"];
    std::string printed;
    if (what.is_string()) printed = what.get<std::string>();
    if (what.is_object()) printed = runner::print_kind(what, printers());
    auto it = printers().find(printed);
    if (it == printers().end()) throw ScriptError("cannot print " + what.dump());
    emit(it->second(*this, what.is_object() ? what : Json::object()));
    return;
  }
  steps().at(kind)(*this, step);
}

}  // namespace app
