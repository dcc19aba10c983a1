// A session played in a real window through SDL's event queue, recorded,
// and replayed headless by the runner to the same state; a recording edited
// by one input departs and says where; damaged recordings are refused
// without touching the store.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runner/scenario_runner.h"
#include "app/session_recorder.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/settings_store.h"
#include "platform/render/window.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "tests/support/x_display.h"

namespace app {
namespace {

using engine::Json;

const std::filesystem::path kSource = GAME_SOURCE_DIR;
const std::filesystem::path kLevel = kSource / "tests/game/data";

// Of this process: each test may run in a process of its own, at once.
std::filesystem::path temp_dir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("mission-game-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string replay(const std::filesystem::path& file,
                   std::optional<std::filesystem::path> data_dir = std::nullopt) {
  std::ostringstream out;
  ScenarioRunner runner({kLevel, std::nullopt, data_dir}, out);
  return runner.run_file(file);
}

Json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

void write_json(const std::filesystem::path& file, const Json& j) {
  std::ofstream(file) << j.dump();
}

// Plays the first seconds of the test level in a window with a mouse and
// keys, through real SDL events, and records it.
class RecordedSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!engine::testing::ensure_x_display(&why)) {
      skip_ = why;
      return;
    }
    const auto dir = temp_dir("recorded-session");
    file_ = dir / "session.json";
    engine::Log::set_echo(false);
    engine::Engine game({kLevel, dir / "progress"});
    game.settings().set("Cash", 700);
    engine::Window window(game);
    engine::WindowOptions options;
    options.input_map = kSource / "assets/input/desktop.json";
    ASSERT_EQ(window.open(options), "");
    SessionRecorder recorder(game, file_);
    recorder.start(977, "GamePlay", options.input_map);
    ASSERT_EQ(game.load_scene_now("GamePlay"), "");

    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        window.pump_events();
        game.step(window.frame_seconds());  // the frames' real lengths
        recorder.frame_done();
        window.present();
      }
    };
    auto click = [&](const std::string& path) {
      const engine::Rect r =
          game.find_by_path(path)->get_component<engine::RectTransform>()->screen_rect();
      const int x = static_cast<int>(r.center().x);
      const int y = game.service<engine::Screen>().height() - 1 - static_cast<int>(r.center().y);
      for (bool down : {true, false}) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = SDL_GetWindowID(window.sdl_window());
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.x = x;
        ev.button.y = y;
        SDL_PushEvent(&ev);
        frames(2);
      }
    };
    auto key = [&](SDL_Keycode k, bool down) {
      SDL_Event ev{};
      ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      ev.key.windowID = SDL_GetWindowID(window.sdl_window());
      ev.key.keysym.sym = k;
      ev.key.keysym.scancode = SDL_GetScancodeFromKey(k);
      SDL_PushEvent(&ev);
    };

    auto seconds = [&](double n) {
      const double end = game.clock().real_time() + n;
      while (game.clock().real_time() < end) frames(1);
    };

    frames(5);
    click("Canvas/StoryDialog/StoryOK");
    frames(5);
    click("Canvas/MissionDialog/MissionOK");
    seconds(10.5);  // the intro
    key(SDLK_w, true);
    walk_from_ = game.clock().real_time();
    seconds(1.5);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window.sdl_window());
    motion.motion.x = 700;
    motion.motion.y = 300;
    motion.motion.xrel = 40;
    SDL_PushEvent(&motion);
    seconds(0.5);
    key(SDLK_w, false);
    frames(10);
    final_time_ = game.clock().real_time();
    ASSERT_EQ(recorder.finish(), "");
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_TRUE(std::filesystem::exists(file_));
  }

  static inline std::string skip_;
  static inline std::filesystem::path file_;
  static inline double final_time_ = 0;
  static inline double walk_from_ = 0;  // real time W went down
};

TEST_F(RecordedSession, ReplaysHeadlessToTheSameState) {
  const Json script = read_json(file_);
  // What the session started from, then its frames, events and digests.
  const Json& steps = script["steps"];
  EXPECT_EQ(script["scene"], "GamePlay");
  EXPECT_EQ(steps[0], (Json{{"seed", 977}}));
  EXPECT_TRUE(steps[1]["input_map"].contains("axes"));
  EXPECT_EQ(steps[2]["set_keys"]["Cash"], 700);
  int events = 0, digests = 0;
  for (const Json& s : steps) {
    events += s.contains("events") ? static_cast<int>(s["events"].size()) : 0;
    digests += s.contains("digest") ? 1 : 0;
  }
  EXPECT_GE(events, 7);  // two clicks (down, up, and the mouse button as a key), W, the motion
  EXPECT_GE(digests, static_cast<int>(final_time_));  // one a second and the last
  EXPECT_TRUE(steps[steps.size() - 1]["final"].get<bool>());

  EXPECT_EQ(replay(file_), "");
}

TEST_F(RecordedSession, AnEditedInputSaysWhereTheReplayDeparted) {
  // The soldier also steps aside (A) from the first whole second after he
  // began to walk.
  Json script = read_json(file_);
  Json edited = Json::array();
  double at = -1;
  for (const Json& s : script["steps"]) {
    edited.push_back(s);
    if (at < 0 && s.contains("digest") && s["at"].get<double>() > walk_from_) {
      at = s["at"].get<double>();
      edited.push_back(Json{{"events", Json::array({Json{{"key", "A"}, {"down", true}}})}});
    }
  }
  ASSERT_GT(at, 0);
  script["steps"] = edited;
  const auto file = temp_dir("edited-session") / "edited.json";
  write_json(file, script);
  std::ostringstream where;
  where << "the replay departed from the recording between " << at << " s and " << at + 1 << " s";
  const std::string error = replay(file);
  EXPECT_NE(error.find(where.str()), std::string::npos) << error;
}

// Damaged recordings stop at the damage with one clear line, and a replay
// on a player's progress folder that is refused leaves the folder as it was.
TEST(DamagedRecording, IsRefusedWithAClearLineAndNeverHarmsTheStore) {
  const auto dir = temp_dir("damaged-recording");
  const auto progress = dir / "progress";
  {
    engine::SettingsStore store(progress);
    store.set("Cash", 1234);
    ASSERT_TRUE(store.save());
  }
  const std::string good_start =
      R"({"scene": "GamePlay", "steps": [{"seed": 5}, {"screen": [1280, 720]}, {"frames": 2, "dt": 0.02})";
  const struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"cut short", good_start.substr(0, good_start.size() - 9), "malformed JSON"},
      {"unknown event", good_start + R"(, {"events": [{"jump": 1}]}]})",
       "step 4: event 1: unknown input event"},
      {"key without down", good_start + R"(, {"events": [{"key": "W"}]}]})",
       "step 4: event 1: a key event is"},
      {"pointer off the number line",
       good_start + R"(, {"events": [{"pointer": 0, "down": [1, "x"]}]}]})",
       "\"down\" must be two numbers"},
      {"axis past its end", good_start + R"(, {"events": [{"axis": "leftx", "value": 3}]}]})",
       "a gamepad axis value is from -1 to 1"},
      {"digest not hex", good_start + R"(, {"digest": "nothex", "at": 1}]})",
       "\"digest\" must be 16 hex digits"},
      {"screen of nothing", R"({"scene": "GamePlay", "steps": [{"screen": [0, 720]}]})",
       "a screen size is two whole numbers"},
      {"seed below zero", R"({"scene": "GamePlay", "steps": [{"seed": -1}]})", "\"seed\""},
      {"store written, then damage",
       R"({"scene": "GamePlay", "steps": [{"set_keys": {"Cash": 5}}, {"events": 3}]})",
       "\"events\" must be a list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "damaged.json";
    std::ofstream(file) << c.text;
    const std::string error = replay(file);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // The same on the player's own folder: refused before anything runs.
  std::ofstream(dir / "cut.json") << good_start.substr(0, 40);
  EXPECT_NE(replay(dir / "cut.json", progress), "");
  engine::SettingsStore after(progress, engine::SettingsStore::OnDisk{});
  EXPECT_EQ(after.get("Cash"), 1234);
}

}  // namespace
}  // namespace app
