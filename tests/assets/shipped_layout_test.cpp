// Every screen of the shipped game at the phone and tablet shapes players
// hold: every touch target wholly on the screen and clear of the others, in
// each state a screen shows (on foot, aiming, in each vehicle, each dialog),
// and at a 1080-pixel-high phone of 400 dpi every target at least a
// fingertip wide and every text readable.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/ui/layout_check.h"
#include "platform/ui/screen.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;

// Builds a table of screen states, brings each one up in a running engine and measures it with
// check_layout. A state names its scene, the objects to show and hide, and the subtrees that
// count; the fixture's check() loads the scene when needed, applies the state, sets the screen and
// returns only the findings in scope. The tests then reject cut, overlapping or too small
// findings. The engine is kept between states of one scene, so whatever a state shows stays shown
// until a later hide list turns it off.
struct ScreenShape {
  int width, height;
};
// Width by height, all landscape, from the long 2400 x 1080 (2.22 to 1) down to the squarer 1024 x
// 768 (1.33 to 1).
constexpr ScreenShape kShapes[] = {
    {2400, 1080}, {2340, 1080}, {1600, 720}, {1280, 720}, {1024, 768}};

// What one screen shows at one moment: objects shown and hidden, and the
// subtrees whose targets the player can reach then (a dialog's backdrop
// covers what lies under it).
struct ScreenState {
  const char* scene;
  const char* name;
  std::vector<std::string> show;
  std::vector<std::string> hide;
  std::vector<std::string> scope;
};

// Hidden before each GamePlay state is shown, because the state before may have left one of them
// open. A state that needs one of these names it in its show list, which is applied after the
// hiding.
const std::vector<std::string> kGamePlayPanels = {
    "Canvas/StoryDialog",    "Canvas/MissionDialog",
    "Canvas/ZoneDialog",     "Canvas/PauseDialog",
    "Canvas/WinDialog",      "Canvas/LoseDialog",
    "Canvas/BuyGunDialog",   "Canvas/MoreHealthDialog",
    "Canvas/MoreTimeDialog", "Canvas/LoadingDialog",
    "Canvas/AirControls",    "Canvas/CarControls",
    "Canvas/RobotControls",  "Canvas/PlayerControls/WeaponWheel",
    "Canvas/Settings",       "Canvas/HelpPanel"};

// Phones list no keys: the key lists of the settings and the help are hidden
// there.
const std::vector<std::string> kKeyLists = {"Canvas/Settings/Keys", "Canvas/HelpPanel/Keys",
                                            "Canvas/HelpPanel/MoreKeys"};

// The order counts. States of one scene stand together, since a change of scene costs a new
// engine, and those that hide nothing, such as "menu", come first, while the scene is still as it
// was loaded.
std::vector<ScreenState> states() {
  std::vector<ScreenState> out = {
      {"MainMenu", "menu", {}, {}, {"Canvas"}},
      {"MainMenu", "settings", {"Canvas/Settings"}, kKeyLists, {"Canvas/Settings"}},
      {"MainMenu", "notice", {"Canvas/Notice"}, {}, {"Canvas/Notice"}},
      {"ClothesSelection", "outfits", {}, {}, {"Canvas"}},
      {"LevelSelection", "levels", {}, {}, {"Canvas"}},
      {"GunSelection", "guns", {}, {}, {"Canvas"}},
      {"GunSelection", "buy", {"Canvas/GunPanel/Buy"}, {"Canvas/GunPanel/Select"}, {"Canvas"}},
  };
  const std::vector<std::string> foot_hide = {"Canvas/PlayerControls/Fire",
                                              "Canvas/PlayerControls/FireMissile",
                                              "Canvas/PlayerControls/FireMode"};
  // Adds a GamePlay state in which the player is in control. The HUD joins the scope so that a
  // control lying over it is reported: an overlap counts only when both of its sides are in scope.
  auto play = [&](const char* name, std::vector<std::string> show, std::vector<std::string> hide,
                  std::vector<std::string> scope) {
    std::vector<std::string> all_hide = kGamePlayPanels;
    all_hide.insert(all_hide.end(), hide.begin(), hide.end());
    scope.push_back("Canvas/HUD");
    out.push_back({"GamePlay", name, std::move(show), all_hide, std::move(scope)});
  };
  play("on foot", {"Canvas/PlayerControls/SelectGun"}, foot_hide, {"Canvas/PlayerControls"});
  play("aiming", {"Canvas/PlayerControls/Fire", "Canvas/PlayerControls/FireMode"},
       {"Canvas/PlayerControls/SelectGun", "Canvas/PlayerControls/FireMissile"},
       {"Canvas/PlayerControls"});
  play(
      "aiming the bazooka", {"Canvas/PlayerControls/FireMissile", "Canvas/PlayerControls/FireMode"},
      {"Canvas/PlayerControls/SelectGun", "Canvas/PlayerControls/Fire"}, {"Canvas/PlayerControls"});
  // Hiding the root of the foot controls takes its buttons along, so none of them has to be named
  // here.
  play("car", {"Canvas/CarControls"}, {"Canvas/PlayerControls"}, {"Canvas/CarControls"});
  // The Robot button is named besides its parent because showing a path turns on that object and
  // its ancestors, but not its children.
  play("plane", {"Canvas/AirControls", "Canvas/AirControls/Robot"}, {"Canvas/PlayerControls"},
       {"Canvas/AirControls"});
  play("robot", {"Canvas/RobotControls"}, {"Canvas/PlayerControls"}, {"Canvas/RobotControls"});
  // Each dialog is judged alone, with itself as the only scope. The weapon wheel lies under
  // PlayerControls, which the robot state has just hidden; showing the wheel turns that parent on
  // again.
  for (const char* dialog :
       {"Canvas/PlayerControls/WeaponWheel", "Canvas/StoryDialog", "Canvas/MissionDialog",
        "Canvas/ZoneDialog", "Canvas/PauseDialog", "Canvas/WinDialog", "Canvas/LoseDialog",
        "Canvas/BuyGunDialog", "Canvas/MoreHealthDialog", "Canvas/MoreTimeDialog",
        "AdManager/CustomCanvas/Panel/LoopDialog", "AdManager/CustomCanvas/Panel/RewardDialog",
        "Canvas/Settings", "Canvas/HelpPanel"}) {
    std::vector<std::string> hide = kKeyLists;
    for (const std::string& p : kGamePlayPanels)
      if (p != dialog) hide.push_back(p);
    out.push_back({"GamePlay", dialog, {dialog}, hide, {dialog}});
  }
  out.push_back({"FreeKillMode", "on foot", {}, {}, {"Canvas/HUD", "Canvas/PlayerControls"}});
  out.push_back({"FreeKillMode",
                 "aiming",
                 {"Canvas/PlayerControls/Fire", "Canvas/PlayerControls/FireMode"},
                 {"Canvas/PlayerControls/SelectGun"},
                 {"Canvas/HUD", "Canvas/PlayerControls"}});
  // These hide nothing, so a dialog shown earlier may still be open behind; the scope of one
  // dialog keeps its targets out of the result.
  for (const char* dialog :
       {"Canvas/PauseDialog", "Canvas/RunOverDialog", "Canvas/PlayerControls/WeaponWheel"})
    out.push_back({"FreeKillMode", dialog, {dialog}, {}, {dialog}});
  out.push_back({"FreeKillMode", "settings", {"Canvas/Settings"}, kKeyLists, {"Canvas/Settings"}});
  return out;
}

// True for a scope's root and for what lies below it. The added slash keeps "Canvas/HUD" from also
// taking in a sibling such as "Canvas/HUD2". An empty scope matches nothing.
bool in_scope(const std::string& path, const std::vector<std::string>& scope) {
  for (const std::string& s : scope)
    if (path == s || path.rfind(s + "/", 0) == 0) return true;
  return false;
}

class ShippedLayout : public ::testing::Test {
 protected:
  ShippedLayout() { engine::Log::set_echo(false); }
  ~ShippedLayout() override {
    // The engine goes first, while the log is still quiet. Left to the member's own destruction it
    // would go after this body, with the echo already on again.
    engine_.reset();
    engine::Log::set_echo(true);
  }

  // Loads the state's scene (kept while the next state shares it), shows
  // the state and checks it at `shape`.
  engine::LayoutReport check(const ScreenState& s, const ScreenShape& shape, float dpi) {
    if (!engine_ || scene_ != s.scene) {
      // Destroys the old engine before the new one is built; the assignment alone would have both
      // alive for a moment.
      engine_.reset();
      engine_ = std::make_unique<engine::Engine>(
          engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
      // Set before the scene loads. A test must therefore choose its size before its first
      // check(), as a kept engine does not get here again.
      if (control_size_) engine_->settings().set("Settings.ControlSize", control_size_);
      // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
      EXPECT_EQ(engine_->load_scene_now(s.scene), "");
      // One frame lets the scene's own start-up run before the state is laid over it.
      engine_->step(0.02f);
      scene_ = s.scene;
    }
    // Hiding comes before showing, so a path in both lists ends up shown. A hidden path may be
    // missing from the scene; a shown one may not.
    for (const std::string& p : s.hide)
      if (GameObject* o = engine_->find_by_path(p)) o->set_active(false);
    for (const std::string& p : s.show) {
      GameObject* o = engine_->find_by_path(p);
      EXPECT_NE(o, nullptr) << p;
      // An object is visible only if its ancestors are active too, so the walk goes up to the
      // root.
      for (; o; o = o->parent()) o->set_active(true);
    }
    engine::Screen& screen = engine_->service<engine::Screen>();
    screen.set_size(shape.width, shape.height);
    screen.set_dpi(dpi);
    engine::LayoutReport all = engine::check_layout(*engine_);
    engine::LayoutReport in;
    for (const auto& t : all.targets)
      if (in_scope(t.path, s.scope)) in.targets.push_back(t);
    for (const auto& t : all.texts)
      if (in_scope(t.path, s.scope)) in.texts.push_back(t);
    // Both sides must be in scope: a dialog's button over a HUD button beneath it is no finding.
    for (const auto& o : all.overlaps)
      if (in_scope(o.first, s.scope) && in_scope(o.second, s.scope)) in.overlaps.push_back(o);
    return in;
  }

  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  std::string scene_;
  int control_size_ = 0;  // the player's control size, percent; 0 leaves it unset
};

TEST_F(ShippedLayout, EveryTargetOnScreenAndClearOfTheOthersAtEveryShape) {
  for (const ScreenState& s : states())
    for (const ScreenShape& shape : kShapes) {
      SCOPED_TRACE(std::string(s.scene) + " " + s.name + " at " + std::to_string(shape.width) +
                   "x" + std::to_string(shape.height));
      const engine::LayoutReport r = check(s, shape, 400);
      // Without this, a scope path that matches nothing would pass, since empty lists have neither
      // cuts nor overlaps.
      EXPECT_FALSE(r.targets.empty());
      std::ostringstream cut;
      // The share is cut off, not rounded: 0.996 shown prints as 99%, so a slight cut does not
      // read as 100%.
      for (const engine::LayoutTarget* t : r.cut())
        cut << "\n  " << t->path << " (" << static_cast<int>(t->shown * 100) << "% shown)";
      EXPECT_TRUE(r.cut().empty()) << "cut:" << cut.str();
      std::ostringstream both;
      for (const auto& [a, b] : r.overlaps) both << "\n  " << a << " / " << b;
      EXPECT_TRUE(r.overlaps.empty()) << "overlapping:" << both.str();
    }
}

// The on-screen controls at the largest size the settings offer still keep
// clear of each other and of the HUD, and on the screen.
TEST_F(ShippedLayout, ControlsAtTheirLargestStayClearAtEveryShape) {
  // Set before the first check(), which builds the engine with it.
  control_size_ = 130;
  for (const ScreenState& s : states()) {
    // Compared as a std::string, because == on two C strings would compare their addresses.
    if (std::string(s.scene) != "GamePlay") continue;
    for (const ScreenShape& shape : kShapes) {
      SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(shape.width) + "x" +
                   std::to_string(shape.height));
      const engine::LayoutReport r = check(s, shape, 400);
      EXPECT_TRUE(r.cut().empty());
      std::ostringstream both;
      for (const auto& [a, b] : r.overlaps) both << "\n  " << a << " / " << b;
      EXPECT_TRUE(r.overlaps.empty()) << "overlapping:" << both.str();
    }
  }
}

TEST_F(ShippedLayout, TargetsFitAFingerAndTextsReadOnAPhone) {
  for (const ScreenState& s : states()) {
    SCOPED_TRACE(std::string(s.scene) + " " + s.name);
    // At 400 dpi a pixel is 25.4 / 400 = 0.0635 mm, so the screen is about 68.6 mm high and a
    // target of 100 pixels measures 6.35 mm.
    const engine::LayoutReport r = check(s, {2400, 1080}, 400);
    std::ostringstream small;
    // The limits come from the layout checker's header, here and for the texts below, so a change
    // there moves this test with it.
    for (const engine::LayoutTarget* t : r.small_targets(engine::kMinTouchTargetMm))
      small << "\n  " << t->path << " " << t->width_mm << " x " << t->height_mm << " mm";
    EXPECT_TRUE(r.small_targets(engine::kMinTouchTargetMm).empty()) << "small:" << small.str();
    std::ostringstream texts;
    for (const engine::LayoutText* t : r.small_texts(engine::kMinTextMm))
      texts << "\n  " << t->path << " " << t->height_mm << " mm";
    EXPECT_TRUE(r.small_texts(engine::kMinTextMm).empty()) << "small texts:" << texts.str();
  }
}

}  // namespace
