// The game's executable.
//
//   mission_game [--windowed|--headless] [--sound|--silent] [--scene NAME]
//                [--assets DIR] [--data-dir DIR] [--demo SCRIPT.json] [--paced]
//                [--free-run] [--seconds N] [--dt S] [--screenshot FILE.png --frames N]
//       Plays from the start scene in a window when a display can be opened
//       (--windowed insists on one, --headless never opens one). The window
//       plays sound unless --silent.
//       Without a window it plays the demonstration: the scenario runner
//       plays level 1 under the shipped script assets/demo/level1.json (or
//       --demo SCRIPT.json, any runner script) on a store of its own, so the
//       player's progress is never touched, and prints the mission's progress
//       as it goes: the level, the countdown, objectives reached, enemies
//       killed, health, the body the player is in, the result and the cash,
//       each line with its game time, then a summary. --paced plays it at
//       real speed; it is silent unless --sound.
//       --free-run (or --seconds, --dt or --scene) plays the start scene
//       headless instead: N seconds of game time (default 5) in frames of S
//       seconds (default 0.02), printing the scene's objects and what
//       happened; --paced waits out each frame, --sound plays through the
//       sound device (the free run is silent without it).
//       --screenshot runs N frames (default 30) of 1/60 s in the window,
//       writes what the last one drew as a PNG and exits.
//       --record FILE.json records the session (the window or a free run) as
//       a runner script that replays it headless, with its state digests;
//       --seed N seeds the game's random numbers (default 0x5eed).
//   mission_game run-script SCRIPT.json [--scene NAME|PATH] [--assets DIR] [--data-dir DIR]
//                           [--windowed] [--size WxH] [--touch-only]
//       The scenario runner (see app/runner/scenario_runner.h and the README). Its
//       store is a temporary folder of its own unless --data-dir names one.
//       --touch-only refuses every step a player's fingers could not make
//       once the scene is there.
//   mission_game run-script --list
//       Every step and printed value of the runner, with the keys it takes.
//   mission_game monkey [--level N] [--minutes M] [--seed S] [--assets DIR] [--out DIR]
//       Plays level N (1 to 10) headless with random but legal inputs for M
//       minutes of game time, restarting it whenever it ends, and stops at
//       the first broken invariant with a recording that replays it
//       (app/runner/monkey.h).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "app/progress_reporter.h"
#include "app/runner/monkey.h"
#include "app/runner/scenario_runner.h"
#include "app/session_recorder.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/math/random.h"
#include "platform/render/frame_loop.h"
#include "platform/render/window.h"
#include "platform/ui/settings_panel.h"

namespace {

std::filesystem::path default_assets() {
  if (const char* env = std::getenv("MISSION_GAME_ASSETS"); env && *env) return env;
  return GAME_ASSETS_DIR;
}

int usage() {
  std::cerr
      << "usage: mission_game [--windowed|--headless] [--sound|--silent] [--scene NAME]\n"
         "                    [--assets DIR] [--data-dir DIR] [--demo SCRIPT.json] [--paced]\n"
         "                    [--free-run] [--seconds N] [--dt S]\n"
         "                    [--screenshot FILE.png --frames N] [--record FILE.json] [--seed N]\n"
         "       mission_game run-script SCRIPT.json [--scene NAME|PATH] [--assets DIR]\n"
         "                    [--data-dir DIR] [--windowed] [--size WxH] [--touch-only]\n"
         "       mission_game run-script --list\n"
         "       mission_game monkey [--level N] [--minutes M] [--seed S] [--assets DIR]\n"
         "                    [--out DIR]\n"
         "Without a window the game plays its demonstration (level 1 under\n"
         "assets/demo/level1.json, or --demo SCRIPT.json) and prints the mission's\n"
         "progress; --free-run, --seconds, --dt or --scene play the start scene for\n"
         "N seconds (default 5) instead.\n";
  return 2;
}

// Whether a window can open. Without a display named in the environment and
// without a video driver asked for there is none to try: probing would only
// fill the terminal with the display libraries' complaints.
bool display_present(std::string* why) {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  return engine::Window::display_available(why);
}

// The demonstration's watcher: the progress lines, and the sound device when
// asked for.
class DemoReporter : public app::ProgressReporter {
 public:
  DemoReporter(std::ostream& out, bool sound) : ProgressReporter(out), sound_(sound) {}
  void started(engine::Engine& e) override {
    ProgressReporter::started(e);
    if (!sound_) return;
    auto& audio = e.service<engine::Audio>();
    audio.open_device();  // on failure it says why and stays silent
    audio.clips().preload_builtins();
    engine::GameSettings::apply_volume(e);
  }

 private:
  bool sound_;
};

// Plays a runner script headless with the progress reporter watching; the
// script's own printed values are not shown.
int play_demo(const std::filesystem::path& assets, const std::filesystem::path& script, bool paced,
              bool sound) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(script, ec)) {
    std::cerr << "mission_game: no demonstration script at " << script.string() << '\n';
    return 1;
  }
  std::cout << "Demonstration: " << script.filename().string()
            << " plays the game headless on a store of its own (your progress is untouched)\n";
  engine::Log::set_echo(false);  // the game's console lines would bury the progress
  DemoReporter reporter(std::cout, sound);
  reporter.set_paced(paced);
  std::ostream discard(nullptr);
  app::ScenarioRunner runner({assets, std::nullopt, std::nullopt, &reporter}, discard);
  const std::string error = runner.run_file(script);
  if (!error.empty()) {
    std::cerr << "mission_game: " << script.string() << ": " << error << '\n';
    return 1;
  }
  return 0;
}

void print_tree(const engine::GameObject& o, int depth) {
  std::string line(depth * 2, ' ');
  line += o.name();
  if (!o.active_self()) line += " (inactive)";
  std::string comps;
  for (const auto& c : o.components())
    comps += (comps.empty() ? "" : ", ") + std::string(c->type_name());
  if (!comps.empty()) line += " [" + comps + "]";
  std::cout << line << '\n';
  for (const engine::GameObject* c : o.children()) print_tree(*c, depth + 1);
}

// How a played session starts: the seed of its random numbers, and the file
// its recording goes to (--record).
struct SessionStart {
  std::uint64_t seed = engine::RandomGenerator::kDefaultSeed;
  std::optional<std::filesystem::path> record;
};

// Plays in the window until it is closed, or for `frames` frames of 1/60 s
// when a screenshot is asked for.
// The start scene loads once the window has given the screen its size, so
// that a recording starts from the screen the scene first saw.
int play_windowed(engine::Engine& game, const std::filesystem::path& assets,
                  const std::string& start, SessionStart session,
                  const std::optional<std::filesystem::path>& screenshot, int frames) {
  engine::Window window(game);
  engine::WindowOptions options;
  options.input_map = assets / "input" / "desktop.json";
  if (const std::string error = window.open(options); !error.empty()) {
    std::cerr << "mission_game: " << error << '\n';
    return 1;
  }
  app::SessionRecorder recorder(game, session.record);
  recorder.start(session.seed, start, options.input_map);
  if (const std::string error = game.load_scene_now(start); !error.empty()) return 1;
  if (screenshot) {
    for (int i = 0; i < frames; ++i) {
      window.pump_events();
      game.step(1.0f / 60);
      recorder.frame_done();
      if (i + 1 < frames) window.present();
    }
    if (const std::string error = window.screenshot(*screenshot); !error.empty()) {
      std::cerr << "mission_game: " << error << '\n';
      return 1;
    }
    std::cout << "wrote " << screenshot->string() << " after " << frames << " frames, scene \""
              << game.active_scene_name() << "\"\n";
  } else {
    engine::run_frames(window, game, [&recorder] { recorder.frame_done(); });
  }
  if (const std::string error = recorder.finish(); !error.empty()) {
    std::cerr << "mission_game: " << error << '\n';
    return 1;
  }
  if (session.record) std::cout << "recorded the session in " << session.record->string() << '\n';
  return 0;
}

}  // namespace

// mission_game monkey ...: prints one line per play of the level and a
// summary; exits 1 at a breach, naming the recording that replays it.
int play_monkey(int argc, char** argv) {
  app::MonkeyOptions options;
  options.assets_dir = default_assets();
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "mission_game: " << a << " needs a value\n";
      return usage();
    }
    const std::string v = argv[++i];
    try {
      std::size_t used = 0;
      if (a == "--level") {
        options.level = std::stoi(v, &used);
        if (options.level < 1 || options.level > 10) throw std::invalid_argument(v);
      } else if (a == "--minutes") {
        options.minutes = std::stod(v, &used);
        if (!(options.minutes > 0 && options.minutes <= 100000)) throw std::invalid_argument(v);
      } else if (a == "--seed") {
        options.seed = std::stoull(v, &used);
        if (v.front() == '-' || options.seed > (1ull << 53)) throw std::invalid_argument(v);
      } else if (a == "--assets") {
        options.assets_dir = v;
        used = v.size();
      } else if (a == "--out") {
        options.out_dir = v;
        used = v.size();
      } else {
        std::cerr << "mission_game: unknown option " << a << '\n';
        return usage();
      }
      if (used != v.size()) throw std::invalid_argument(v);
    } catch (const std::exception&) {
      std::cerr << "mission_game: bad value for " << a << ": " << v
                << " (--level 1 to 10, --minutes above 0, --seed a whole number)\n";
      return usage();
    }
  }
  engine::Log::set_echo(false);
  std::cout << "monkey: level " << options.level << ", " << options.minutes
            << " min of game time, seed " << options.seed << '\n';
  app::MonkeyReport r;
  try {
    r = app::Monkey::run(options, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "mission_game: monkey: " << e.what() << '\n';
    return 1;
  }
  std::cout << "monkey: " << r.episodes << " plays (" << r.wins << " won, " << r.losses << " lost, "
            << r.left << " left), " << r.frames << " frames, " << r.game_seconds
            << " s of game time; live objects " << r.objects_first << " after the first restart, "
            << r.objects_last << " after the last; resident memory " << r.rss_start_kb / 1024
            << " MB at the start, " << r.rss_end_kb / 1024 << " MB at the end ("
            << r.recording_end_kb / 1024 << " MB of it the recording)\n";
  if (r.breach.empty()) {
    std::cout << "monkey: every invariant held\n";
    return 0;
  }
  std::cout << "monkey: BREACH: " << r.breach << '\n';
  if (!r.recording.empty())
    std::cout << "monkey: replay it with: mission_game run-script " << r.recording.string() << '\n';
  return 1;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "monkey") == 0) return play_monkey(argc, argv);
  std::filesystem::path assets = default_assets();
  std::filesystem::path data_dir;
  std::optional<std::string> scene;
  std::optional<std::string> script;
  std::optional<std::filesystem::path> demo;
  bool free_run = false;  // the start scene for `seconds`, not the demonstration
  double seconds = 5;
  float dt = 0.02f;
  bool paced = false;
  bool sound = false;
  bool silent = false;
  enum class Mode { Auto, Windowed, Headless } mode = Mode::Auto;
  std::optional<std::filesystem::path> screenshot;
  int frames = 30;
  SessionStart session;
  std::optional<std::pair<int, int>> size;
  bool touch_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "mission_game: " << a << " needs a value\n";
        std::exit(usage());
      }
      return argv[++i];
    };
    try {
      if (a == "run-script")
        script = value();
      else if (a == "--scene") {
        scene = value();
        free_run = true;
      } else if (a == "--assets")
        assets = value();
      else if (a == "--data-dir")
        data_dir = value();
      else if (a == "--seconds") {
        seconds = std::stod(value());
        free_run = true;
      } else if (a == "--dt") {
        dt = std::stof(value());
        free_run = true;
      } else if (a == "--demo")
        demo = value();
      else if (a == "--free-run")
        free_run = true;
      else if (a == "--paced")
        paced = true;
      else if (a == "--sound")
        sound = true;
      else if (a == "--silent")
        silent = true;
      else if (a == "--headless")
        mode = Mode::Headless;
      else if (a == "--windowed")
        mode = Mode::Windowed;
      else if (a == "--touch-only")
        touch_only = true;
      else if (a == "--screenshot")
        screenshot = value();
      else if (a == "--frames")
        frames = std::stoi(value());
      else if (a == "--size") {
        const std::string v = value();
        int w = 0, h = 0;
        char x = 0, rest = 0;
        if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 1 ||
            h < 1 || w > 16384 || h > 16384)
          throw std::invalid_argument(v);
        size = std::make_pair(w, h);
      } else if (a == "--record")
        session.record = value();
      else if (a == "--seed") {
        const std::string v = value();
        std::size_t used = 0;
        const unsigned long long seed = std::stoull(v, &used);
        if (used != v.size() || v.front() == '-' || seed > (1ull << 53))
          throw std::invalid_argument(v);
        session.seed = seed;
      } else if (a == "--help" || a == "-h")
        return usage(), 0;
      else {
        std::cerr << "mission_game: unknown option " << a << '\n';
        return usage();
      }
    } catch (const std::exception&) {
      std::cerr << "mission_game: " << a << " needs a number\n";
      return usage();
    }
  }
  // Written as what must hold, so that NaN fails too.
  if (!(dt >= 1e-4f && dt <= 1.0f)) {
    std::cerr << "mission_game: --dt must be from 0.0001 to 1 second\n";
    return usage();
  }
  if (!(seconds >= 0 && seconds <= 1e7)) {
    std::cerr << "mission_game: --seconds must be from 0 to 10000000\n";
    return usage();
  }
  if (frames < 1) return usage();
  if (screenshot && mode == Mode::Headless) {
    std::cerr << "mission_game: --screenshot needs the window\n";
    return usage();
  }
  if (demo && (mode == Mode::Windowed || screenshot)) {
    std::cerr << "mission_game: --demo plays headless\n";
    return usage();
  }
  if (session.record && (demo || script)) {
    std::cerr << "mission_game: --record records the window or a free run; a script is its own "
                 "recording\n";
    return usage();
  }
  if (demo && free_run) {
    std::cerr << "mission_game: --demo plays a script; --free-run, --seconds, --dt and --scene "
                 "play the start scene\n";
    return usage();
  }

  if (script && *script == "--list") {
    app::ScenarioRunner::list(std::cout);
    return 0;
  }
  if (script) {
    engine::Log::set_echo(false);  // the runner prints only what the script asks
    std::optional<std::filesystem::path> script_data;
    if (!data_dir.empty()) script_data = data_dir;  // only when asked for
    app::RunnerOptions options{assets, scene, script_data};
    options.windowed = mode == Mode::Windowed;
    options.screen = size;
    options.touch_only = touch_only;
    app::ScenarioRunner runner(options, std::cout);
    const std::string error = runner.run_file(*script);
    if (!error.empty()) {
      std::cerr << "mission_game: " << *script << ": " << error << '\n';
      return 1;
    }
    return 0;
  }

  std::string no_display;
  const bool windowed = mode == Mode::Windowed || screenshot ||
                        (mode == Mode::Auto && !demo && display_present(&no_display));
  if (!windowed && !free_run) {
    if (mode == Mode::Auto && !demo)
      std::cout << "no window (" << no_display << "): playing the demonstration headless\n";
    return play_demo(assets, demo.value_or(assets / "demo" / "level1.json"), paced, sound);
  }
  if (data_dir.empty()) data_dir = engine::SettingsStore::default_folder();
  engine::Engine game({assets, data_dir});
  if (windowed && !silent && !screenshot) sound = true;
  if (sound) {
    auto& audio = game.service<engine::Audio>();
    audio.open_device();  // on failure it says why and stays silent
    audio.clips().preload_builtins();
    engine::GameSettings::apply_volume(game);
  }
  const std::string start =
      scene.value_or(game.build_list().empty() ? "MainMenu" : game.build_list().front());
  if (windowed) return play_windowed(game, assets, start, session, screenshot, frames);
  app::SessionRecorder recorder(game, session.record);
  recorder.start(session.seed, start);
  if (const std::string error = game.load_scene_now(start); !error.empty()) return 1;
  if (mode == Mode::Auto)
    std::cout << "no window (" << no_display << "): playing the start scene headless\n";
  std::cout << "scene \"" << game.active_scene_name() << "\" (build index "
            << game.active_scene_index() << "), " << game.object_count() << " objects:\n";
  for (const engine::GameObject* r : game.roots()) print_tree(*r, 1);
  std::cout << "progress kept in " << data_dir.string() << '\n';

  const auto wall_start = std::chrono::steady_clock::now();
  std::string last_scene = game.active_scene_name();
  while (game.clock().time() + 1e-6 < seconds) {
    const auto frame_start = std::chrono::steady_clock::now();
    game.step(dt);
    recorder.frame_done();
    if (game.active_scene_name() != last_scene) {
      last_scene = game.active_scene_name();
      std::cout << "t=" << game.clock().time() << " s: scene \"" << last_scene << "\" loaded\n";
    }
    if (game.clock().time_scale() == 0 && game.clock().real_time() > seconds * 4) break;
    if (paced) std::this_thread::sleep_until(frame_start + std::chrono::duration<float>(dt));
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::cout << "ran " << game.clock().frame_count() << " frames: " << game.clock().time()
            << " s of game time in " << wall << " s, scene \"" << game.active_scene_name()
            << "\"\n";
  if (const std::string error = recorder.finish(); !error.empty()) {
    std::cerr << "mission_game: " << error << '\n';
    return 1;
  }
  if (session.record) std::cout << "recorded the run in " << session.record->string() << '\n';
  return 0;
}
