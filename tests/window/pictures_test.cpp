// What a new player sees, in the window under Xvfb: scripted plays that
// stop at the moments the interface must read (the intro's title, the first
// hint, the objective ahead and behind, a pick-up, a shot, low health, the
// settings' switch, the level screen), each picture checked where its widget
// is drawn; and whole plays of levels 1 and 4 kept as pictures, a shot every
// few seconds and one at each objective. Every picture stays in the build's
// artifacts/ folder, for a person to look through after the tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/runner/scenario_runner.h"
#include "game/mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/data/json.h"
#include "platform/render/png_file.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "tests/support/picture.h"
#include "tests/support/x_display.h"

namespace app {
namespace {

using engine::Json;
using engine::testing::Picture;
namespace fs = std::filesystem;

const fs::path kSource = GAME_SOURCE_DIR;
const fs::path kArtifacts = fs::path(GAME_BINARY_DIR) / "artifacts";

Json read_script(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

RunnerOptions window_options(int width, int height) {
  RunnerOptions options{kSource / "assets", std::nullopt, std::nullopt};
  options.windowed = true;
  options.screen = std::make_pair(width, height);
  return options;
}

// The steps a script runs before its scene starts (a player's stored
// progress), as the runner takes them.
bool before_the_scene(const Json& step) {
  for (const char* key : {"set_keys", "platform", "host", "seed", "screen", "input_map"})
    if (step.contains(key)) return true;
  return false;
}

// What the widget at `path` covers on the picture, in pixels from the
// top-left corner, clipped to the picture.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Box box_of(engine::Engine& e, const Picture& p, const std::string& path) {
  engine::GameObject* o = e.find_by_path(path);
  EXPECT_NE(o, nullptr) << path;
  if (!o) return {};
  const engine::Rect r = o->get_component<engine::RectTransform>()->screen_rect();
  const int h = e.service<engine::Screen>().height();
  Box b{static_cast<int>(r.min.x), h - static_cast<int>(r.max().y), static_cast<int>(r.max().x),
        h - static_cast<int>(r.min.y)};
  b.x0 = std::clamp(b.x0, 0, p.width);
  b.x1 = std::clamp(b.x1, 0, p.width);
  b.y0 = std::clamp(b.y0, 0, p.height);
  b.y1 = std::clamp(b.y1, 0, p.height);
  return b;
}

// Share of the box's pixels that `is` picks.
template <typename Pick>
double share_in(const Picture& p, const Box& b, Pick is) {
  if (b.empty()) return 0;
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) n += is(p.at(x, y));
  return static_cast<double>(n) / ((b.x1 - b.x0) * (b.y1 - b.y0));
}

bool white(const std::uint8_t* c) {
  return c[0] > 220 && c[1] > 220 && c[2] > 220;
}
bool near_black(const std::uint8_t* c) {
  return c[0] + c[1] + c[2] < 120;
}
// The accent orange of the objective's marker and arrow.
bool orange(const std::uint8_t* c) {
  return c[0] > 200 && c[1] > 70 && c[1] < 190 && c[2] < 90;
}
// White or the muted text's grey-blue.
bool light(const std::uint8_t* c) {
  return c[0] > 170 && c[1] > 170 && c[2] > 170;
}
// The yellow-white of a muzzle flash and a tracer (a face's skin has less
// green).
bool flash(const std::uint8_t* c) {
  return c[0] > 240 && c[1] > 238 && c[2] < 180;
}
bool green(const std::uint8_t* c) {
  return c[1] > c[0] + 40 && c[1] > c[2] + 40;
}

bool shown(engine::Engine& e, const std::string& path) {
  engine::GameObject* o = e.find_by_path(path);
  return o && o->active_in_hierarchy();
}
std::string text_of(engine::Engine& e, const std::string& path) {
  engine::GameObject* o = e.find_by_path(path);
  const engine::Text* t = o ? o->get_component<engine::Text>() : nullptr;
  return t ? t->text : std::string("(no text at " + path + ")");
}

// A line of text on the HUD reads as a person reads it: white strokes with
// their dark outline, whatever lies behind.
void expect_outlined_text(engine::Engine& e, const Picture& p, const std::string& path) {
  SCOPED_TRACE(path + " \"" + text_of(e, path) + "\"");
  ASSERT_TRUE(shown(e, path));
  const Box b = box_of(e, p, path);
  ASSERT_FALSE(b.empty()) << "off the screen";
  EXPECT_GT(share_in(p, b, white), 0.02) << "no white strokes";
  EXPECT_GT(share_in(p, b, near_black), 0.01) << "no dark outline";
}

using Check = std::function<void(engine::Engine&, const Picture&)>;

// Plays `script` in a 1280x720 window step by step. Its screenshots go to
// artifacts/<folder>/, and after each the check named for that picture runs
// with the scene as it was drawn. Every check must have run. Only the frames
// pictured are drawn: before a screenshot, the scene as it stands is drawn
// once more in a frame where time stands (the simulation never depends on
// drawing), so that the script's game time is the one it sets.
void play_and_check(const fs::path& script, const std::string& folder,
                    std::map<std::string, Check> checks) {
  const Json whole = read_script(script);
  std::ostringstream out;
  ScenarioRunner runner(window_options(1280, 720), out);
  Json head{{"scene", whole["scene"]}, {"steps", Json::array()}};
  const Json& steps = whole["steps"];
  std::size_t first = 0;
  for (; first < steps.size() && before_the_scene(steps[first]); ++first)
    head["steps"].push_back(steps[first]);
  ASSERT_EQ(runner.run(head), "");
  const fs::path dir = kArtifacts / folder;
  engine::SceneRenderer& renderer = runner.engine().service<engine::SceneRenderer>();
  renderer.attach(nullptr);
  std::set<std::string> checked;
  for (std::size_t i = first; i < steps.size(); ++i) {
    Json step = steps[i];
    std::string name;
    if (step.contains("screenshot")) {
      name = fs::path(step["screenshot"].get<std::string>()).stem().string();
      step["screenshot"] = (dir / (name + ".png")).string();
    }
    try {
      if (!name.empty()) {
        renderer.attach(runner.window());
        runner.run_step(Json{{"frames", 1}, {"dt", 0}});
      }
      runner.run_step(step);
      renderer.attach(nullptr);
    } catch (const std::exception& e) {
      FAIL() << script.filename().string() << " step " << i + 1 << ": " << e.what();
    }
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    Picture p;
    ASSERT_EQ(engine::read_png(dir / (name + ".png"), p.width, p.height, p.rgba), "");
    EXPECT_LT(engine::testing::share_of_commonest_colour(p), 0.5) << "blank";
    const auto check = checks.find(name);
    ASSERT_NE(check, checks.end()) << "no check for this picture";
    check->second(runner.engine(), p);
    checked.insert(name);
  }
  for (const auto& [name, check] : checks) EXPECT_TRUE(checked.count(name)) << name << " not taken";
}

class WindowPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!engine::testing::ensure_x_display(&why)) GTEST_SKIP() << why;
  }
};

// Level 1 from a new player's first start, then the settings and the level
// screen: what each moment must show.
TEST_F(WindowPictures, ANewPlayersFirstLevelReadsOnScreen) {
  Picture aiming;  // the frame before the first shot
  std::map<std::string, Check> checks;
  checks["intro_title"] = [](engine::Engine& e, const Picture& p) {
    ASSERT_TRUE(shown(e, "Canvas/LevelAnim"));
    EXPECT_EQ(text_of(e, "Canvas/LevelAnim/Banner/Title"), "第 1 关 · 新兵训练");
    const Box b = box_of(e, p, "Canvas/LevelAnim/Banner/Title");
    EXPECT_GT(share_in(p, b, white), 0.02) << "the title is drawn";
  };
  checks["first_steps"] = [](engine::Engine& e, const Picture& p) {
    // The first hint, with the desktop's keys, on its panel.
    ASSERT_TRUE(shown(e, "Canvas/Hint/Panel"));
    EXPECT_NE(text_of(e, "Canvas/Hint/Panel/Text").find("W A S D"), std::string::npos);
    EXPECT_GT(share_in(p, box_of(e, p, "Canvas/Hint/Panel/Text"), white), 0.01);
    // The countdown and health as numbers, and the objective with its
    // distance, each readable over the scene.
    EXPECT_EQ(text_of(e, "Canvas/HUD/TimeText"), "5:00");
    EXPECT_EQ(text_of(e, "Canvas/HUD/HealthText"), "90");
    EXPECT_NE(text_of(e, "Canvas/HUD/ObjectiveText").find(" m"), std::string::npos);
    for (const char* path :
         {"Canvas/HUD/TimeText", "Canvas/HUD/HealthText", "Canvas/HUD/ObjectiveText"})
      expect_outlined_text(e, p, path);
    // The objective ahead: the marker over it in the world, no edge arrow.
    ASSERT_TRUE(shown(e, "Canvas/HUD/ObjectiveMarker"));
    EXPECT_FALSE(shown(e, "Canvas/HUD/EdgeArrow"));
    EXPECT_GT(share_in(p, box_of(e, p, "Canvas/HUD/ObjectiveMarker"), orange), 0.1)
        << "the marker's diamond";
  };
  checks["objective_behind"] = [](engine::Engine& e, const Picture& p) {
    // Past the key: it lies behind, and the arrow at the screen's edge
    // points round to it.
    EXPECT_FALSE(shown(e, "Canvas/HUD/ObjectiveMarker"));
    ASSERT_TRUE(shown(e, "Canvas/HUD/EdgeArrow"));
    const Box b = box_of(e, p, "Canvas/HUD/EdgeArrow");
    EXPECT_GT(b.y0, p.height / 2) << "at the bottom edge, towards the objective behind";
    EXPECT_GT(share_in(p, b, orange), 0.1) << "the arrow is drawn";
  };
  checks["pick_up_toast"] = [](engine::Engine& e, const Picture& p) {
    ASSERT_TRUE(shown(e, "Canvas/HUD/Toast"));
    EXPECT_EQ(text_of(e, "Canvas/HUD/Toast").rfind("完成：", 0), 0u)
        << text_of(e, "Canvas/HUD/Toast");
    const Box b = box_of(e, p, "Canvas/HUD/Toast");
    EXPECT_GT(share_in(p, b, white), 0.02) << "the toast's words";
  };
  checks["aiming"] = [&aiming](engine::Engine& e, const Picture& p) {
    ASSERT_TRUE(shown(e, "Canvas/PlayerControls/CrossHair"));
    aiming = p;
  };
  checks["firing"] = [&aiming](engine::Engine& e, const Picture& p) {
    // The muzzle's flash, yellow-white beside the gun where the frame before
    // the shot had none; it and the tracer are drawn as glowing particles.
    ASSERT_EQ(aiming.rgba.size(), p.rgba.size()) << "the aiming picture comes first";
    const Box around_the_gun{p.width * 3 / 10, p.height * 4 / 10, p.width * 7 / 10,
                             p.height * 8 / 10};
    const double before = share_in(aiming, around_the_gun, flash);
    const double after = share_in(p, around_the_gun, flash);
    EXPECT_LT(before, 0.0005);
    EXPECT_GT(after, 0.003) << "a muzzle flash";
    const engine::DrawList& drawn = e.service<engine::SceneRenderer>().last_frame();
    EXPECT_FALSE(drawn.additive_particles.empty()) << "flash and tracer";
  };
  checks["low_health"] = [](engine::Engine& e, const Picture& p) {
    // Past the hit's flash, at the height of the pulse: the edges red.
    EXPECT_EQ(text_of(e, "Canvas/HUD/HealthText"), "15");
    expect_outlined_text(e, p, "Canvas/HUD/HealthText");
    ASSERT_TRUE(shown(e, "Canvas/HUD/Vignette"));
    for (const int x : {2, p.width - 3}) {
      const std::uint8_t* c = p.at(x, p.height / 2);
      EXPECT_GT(c[0], c[2] + 30) << "the edge at x " << x << " is tinted red";
    }
  };
  // The invert switch: its label and its colour say which way it is set.
  checks["settings_off"] = [](engine::Engine& e, const Picture& p) {
    EXPECT_EQ(text_of(e, "Canvas/Settings/InvertAim/Label"), "关");
    EXPECT_LT(share_in(p, box_of(e, p, "Canvas/Settings/InvertAim"), green), 0.1) << "not lit";
  };
  checks["settings_on"] = [](engine::Engine& e, const Picture& p) {
    EXPECT_EQ(text_of(e, "Canvas/Settings/InvertAim/Label"), "开");
    EXPECT_GT(share_in(p, box_of(e, p, "Canvas/Settings/InvertAim"), green), 0.5) << "lit";
  };
  checks["level_tiles"] = [](engine::Engine& e, const Picture& p) {
    // Level 1 won: its name, done and its reward; level 2 open, with its name.
    EXPECT_EQ(text_of(e, "Canvas/Levels/Level1/Name"), "新兵训练");
    EXPECT_EQ(text_of(e, "Canvas/Levels/Level1/Status").find("已完成"), 0u);
    EXPECT_NE(text_of(e, "Canvas/Levels/Level1/Status").find("$"), std::string::npos);
    EXPECT_FALSE(shown(e, "Canvas/Levels/Level2/Lock"));
    for (const char* path : {"Canvas/Levels/Level1/Name", "Canvas/Levels/Level1/Status",
                             "Canvas/Levels/Level2/Name"}) {
      SCOPED_TRACE(path);
      EXPECT_GT(share_in(p, box_of(e, p, path), light), 0.02);
    }
  };
  play_and_check(kSource / "tests/window/scripts/new_player_moments.json", "pictures",
                 std::move(checks));
}

// Keeps pictures of a whole play: one every `every` seconds of game time and
// one as each objective is reached. Frames between pictures are not drawn
// (the simulation never depends on drawing), so a play of a minute costs a
// few dozen drawn frames under the software renderer.
class PictureKeeper : public RunWatcher {
 public:
  PictureKeeper(fs::path dir, double every) : dir_(std::move(dir)), every_(every) {}
  void set_runner(ScenarioRunner* runner) { runner_ = runner; }

  void started(engine::Engine& e) override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    e.service<engine::SceneRenderer>().attach(nullptr);
  }
  void frame(engine::Engine& e) override {
    engine::Window* window = runner_ ? runner_->window() : nullptr;
    if (!window) return;
    const double t = e.clock().time();
    const GameManager* gm = GameManager::instance.get();
    const int objective = gm ? gm->current_Objective : 0;
    if (objective != objective_) {
      objective_ = objective;
      reason_ = "objective" + std::to_string(objective);
    } else if (t >= next_ && reason_.empty()) {
      reason_ = "play";
    }
    // This frame was drawn: keep it.
    if (drawing_ && !reason_.empty()) {
      char name[64];
      std::snprintf(name, sizeof name, "%03d_%05.1fs_%s.png", static_cast<int>(kept_.size()) + 1, t,
                    reason_.c_str());
      EXPECT_EQ(window->screenshot(dir_ / name), "");
      kept_.push_back(dir_ / name);
      reason_.clear();
      next_ = t + every_;
    }
    drawing_ = !reason_.empty() || t + 0.1 >= next_;
    e.service<engine::SceneRenderer>().attach(drawing_ ? window : nullptr);
  }
  // One more frame, drawn, for the picture of how the play ended (the win
  // panel).
  void finished(engine::Engine&, const std::string& error) override {
    if (!error.empty() || !runner_) return;
    reason_ = "end";
    drawing_ = true;
    runner_->engine().service<engine::SceneRenderer>().attach(runner_->window());
    runner_->run_step(Json{{"frames", 1}});
  }
  const std::vector<fs::path>& kept() const { return kept_; }

 private:
  fs::path dir_;
  double every_;
  ScenarioRunner* runner_ = nullptr;
  double next_ = 0;
  int objective_ = 0;
  std::string reason_;
  bool drawing_ = false;
  std::vector<fs::path> kept_;
};

// Levels 1 and 4 played through as a slow new player plays them, in the
// window, won on the first try; the pictures are kept for a person to look
// through, and none is blank.
TEST_F(WindowPictures, WholePlaysOfLevelsOneAndFourAreKept) {
  for (const char* level : {"1", "4"}) {
    SCOPED_TRACE(std::string("level ") + level);
    const std::string name = std::string("slow_level") + level + ".json";
    PictureKeeper keeper(kArtifacts / (std::string("level") + level), 3);
    RunnerOptions options = window_options(1280, 720);
    options.watcher = &keeper;
    std::ostringstream out;
    ScenarioRunner runner(options, out);
    keeper.set_runner(&runner);
    ASSERT_EQ(runner.run(read_script(kSource / "tests/app/scripts" / name)), "");
    EXPECT_NE(out.str().find(R"("active":"Canvas/WinDialog","value":true)"), std::string::npos)
        << "won";
    EXPECT_GE(keeper.kept().size(), 8u);
    int objectives = 0;
    for (const fs::path& file : keeper.kept()) {
      SCOPED_TRACE(file.filename().string());
      objectives += file.filename().string().find("_objective") != std::string::npos;
      Picture p;
      ASSERT_EQ(engine::read_png(file, p.width, p.height, p.rgba), "");
      EXPECT_EQ(p.width, 1280);
      EXPECT_LT(engine::testing::share_of_commonest_colour(p), 0.6) << "blank";
    }
    EXPECT_GE(objectives, 1) << "a picture as objectives are reached";
    ASSERT_FALSE(keeper.kept().empty());
    EXPECT_NE(keeper.kept().back().filename().string().find("_end"), std::string::npos);
  }
}

}  // namespace
}  // namespace app
