// The shipped panels that explain and adjust: the mission dialog's help and
// the main menu's phone-only buttons say something on the desktop and stay
// as they are on a phone; the pause panel opens the settings and gets them
// back; the control size shows in play at once; the desktop's keys are all
// listed where the player looks for them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/input/input_mapping.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/settings_panel.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;

class ShippedPanels : public ::testing::Test {
 protected:
  ShippedPanels() { engine::Log::set_echo(false); }
  ~ShippedPanels() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }
  void start(const char* scene, const std::map<std::string, int>& keys = {},
             engine::PlatformKind platform = engine::PlatformKind::Desktop) {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{
        std::string(GAME_SOURCE_DIR) + "/assets", dir_.path() / std::to_string(++run_)});
    engine_->service<engine::AppSettings>().set_platform(platform);
    for (const auto& [k, v] : keys) engine_->settings().set(k, v);
    engine_->settings().save();
    ASSERT_EQ(engine_->load_scene_now(scene), "");
    engine_->step(0.02f);
  }
  void click(const std::string& path) {
    ASSERT_EQ(engine::WidgetDriver::click(*engine_, path), "") << path;
    engine_->run_frames(2, 0.02f);
  }
  GameObject& at(const std::string& path) {
    GameObject* o = engine_->find_by_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  bool shown(const std::string& path) { return at(path).active_in_hierarchy(); }
  std::string text(const std::string& path) { return at(path).get_component<engine::Text>()->text; }
  engine::Vec2 size(const std::string& path) {
    return at(path).get_component<engine::RectTransform>()->size_delta;
  }
  engine::Vec2 place(const std::string& path) {
    return at(path).get_component<engine::RectTransform>()->anchored_position();
  }
  // Every key and mouse button the shipped desktop map binds.
  static std::vector<std::string> desktop_keys() {
    engine::InputMapping mapping;
    EXPECT_EQ(mapping.load_file(std::string(GAME_SOURCE_DIR) + "/assets/input/desktop.json"), "");
    return mapping.all_keys();
  }

  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  int run_ = 0;
};

TEST_F(ShippedPanels, MainMenuButtonsExplainThemselvesOnTheDesktopOnly) {
  start("MainMenu");
  click("Canvas/MoreGames");
  ASSERT_TRUE(shown("Canvas/Notice"));
  EXPECT_EQ(text("Canvas/Notice/Title"), "更多游戏");
  EXPECT_FALSE(text("Canvas/Notice/Text").empty());
  click("Canvas/Notice/OK");
  EXPECT_FALSE(shown("Canvas/Notice"));
  click("Canvas/RateUs");
  EXPECT_EQ(text("Canvas/Notice/Title"), "评价我们");

  // A phone keeps the buttons as they were: a click and nothing on screen.
  start("MainMenu", {}, engine::PlatformKind::Android);
  click("Canvas/MoreGames");
  click("Canvas/RateUs");
  EXPECT_FALSE(shown("Canvas/Notice"));
}

TEST_F(ShippedPanels, HelpShowsTheControlsAndStillStoresTheFlag) {
  start("GamePlay", {{"CurrentLevel", 3}, {"UnlockLevels", 3}});
  click("Canvas/MissionDialog/HelpOK");
  EXPECT_EQ(engine_->settings().get("showHelp"), 1);
  ASSERT_TRUE(shown("Canvas/HelpPanel"));
  EXPECT_TRUE(shown("Canvas/MissionDialog"));  // help closes nothing under it
  const std::string keys = text("Canvas/HelpPanel/Keys") + "\n" + text("Canvas/HelpPanel/MoreKeys");
  for (const std::string& key : desktop_keys()) EXPECT_NE(keys.find(key), std::string::npos) << key;
  click("Canvas/HelpPanel/OK");
  EXPECT_FALSE(shown("Canvas/HelpPanel"));
  EXPECT_TRUE(shown("Canvas/MissionDialog"));

  // On a phone it explains the touch controls, and lists no keys.
  start("GamePlay", {{"CurrentLevel", 3}, {"UnlockLevels", 3}}, engine::PlatformKind::Android);
  click("Canvas/MissionDialog/HelpOK");
  ASSERT_TRUE(shown("Canvas/HelpPanel"));
  EXPECT_NE(text("Canvas/HelpPanel/Text").find("摇杆"), std::string::npos);
  EXPECT_FALSE(shown("Canvas/HelpPanel/Keys"));
}

TEST_F(ShippedPanels, EveryDesktopKeyIsListedInTheSettings) {
  const std::vector<std::string> keys = desktop_keys();
  ASSERT_GT(keys.size(), 20u);
  start("MainMenu");
  click("Canvas/SettingsButton");
  const std::string list = text("Canvas/Settings/Keys");
  for (const std::string& key : keys) EXPECT_NE(list.find(key), std::string::npos) << key;
  EXPECT_NE(list.find("Escape"), std::string::npos);
}

TEST_F(ShippedPanels, PauseOpensTheSettingsAndTheyReturnToPause) {
  start("GamePlay", {{"CurrentLevel", 3}, {"UnlockLevels", 3}});
  click("Canvas/MissionDialog/MissionOK");
  engine_->run_seconds(10.5, 0.02f);
  click("Canvas/HUD/Pause");
  ASSERT_TRUE(shown("Canvas/PauseDialog"));
  click("Canvas/PauseDialog/Settings");
  EXPECT_TRUE(shown("Canvas/Settings"));
  EXPECT_FALSE(shown("Canvas/PauseDialog"));
  EXPECT_FLOAT_EQ(engine_->clock().time_scale(), 0);  // still paused
  click("Canvas/Settings/Close");
  EXPECT_FALSE(shown("Canvas/Settings"));
  EXPECT_TRUE(shown("Canvas/PauseDialog"));
  EXPECT_FLOAT_EQ(engine_->clock().time_scale(), 0);

  // The arena's pause panel the same.
  start("FreeKillMode");
  engine_->run_seconds(1, 0.02f);
  click("Canvas/HUD/Pause");
  click("Canvas/PauseDialog/Settings");
  EXPECT_TRUE(shown("Canvas/Settings"));
  EXPECT_FALSE(shown("Canvas/PauseDialog"));
  click("Canvas/Settings/Close");
  EXPECT_TRUE(shown("Canvas/PauseDialog"));
}

TEST_F(ShippedPanels, ControlSizeShowsInPlayAndChangesFromThePausePanel) {
  start("GamePlay", {{"CurrentLevel", 3}, {"UnlockLevels", 3}});
  const engine::Vec2 fire = size("Canvas/PlayerControls/Fire");
  const engine::Vec2 fire_at = place("Canvas/PlayerControls/Fire");
  const engine::Vec2 car_stick = size("Canvas/CarControls/CarJoystick");
  start("GamePlay", {{"CurrentLevel", 3}, {"UnlockLevels", 3}, {"Settings.ControlSize", 130}});
  EXPECT_EQ(size("Canvas/PlayerControls/Fire"), fire * 1.3f);
  // Further from its corner as it grows, so the buttons round it stay clear.
  EXPECT_EQ(place("Canvas/PlayerControls/Fire"), fire_at * 1.3f);
  EXPECT_EQ(size("Canvas/CarControls/CarJoystick"),
            car_stick * 1.3f);  // hidden, sized all the same

  click("Canvas/MissionDialog/MissionOK");
  engine_->run_seconds(10.5, 0.02f);
  click("Canvas/HUD/Pause");
  click("Canvas/PauseDialog/Settings");
  ASSERT_EQ(engine::WidgetDriver::move_slider(*engine_, "Canvas/Settings/ControlSize", 50), "");
  engine_->run_frames(1, 0.02f);
  EXPECT_EQ(engine_->settings().get(engine::SettingsPanel::kControlSize), 50);
  EXPECT_EQ(size("Canvas/PlayerControls/Fire"), fire * 0.5f);
  EXPECT_EQ(place("Canvas/PlayerControls/Fire"), fire_at);  // smaller where it stood
}

// A dialog over play dims the whole screen and takes every touch outside its
// own panel: with the loss panel up, the HUD's pause and upgrade buttons used
// to stay in reach (a pause panel opened under it, cash spent on a level that
// was over). Its own buttons stay in reach.
TEST_F(ShippedPanels, DialogsOverPlayKeepTheHudOutOfReach) {
  struct Case {
    const char* scene;
    const char* dialog;
    const char* own_button;
  };
  const Case cases[] = {
      {"GamePlay", "Canvas/MissionDialog", "Canvas/MissionDialog/MissionOK"},
      {"GamePlay", "Canvas/ZoneDialog", "Canvas/ZoneDialog/Close"},
      {"GamePlay", "Canvas/PauseDialog", "Canvas/PauseDialog/Resume"},
      {"GamePlay", "Canvas/WinDialog", "Canvas/WinDialog/Next"},
      {"GamePlay", "Canvas/LoseDialog", "Canvas/LoseDialog/Retry"},
      {"GamePlay", "Canvas/BuyGunDialog", "Canvas/BuyGunDialog/Close"},
      {"GamePlay", "Canvas/MoreHealthDialog", "Canvas/MoreHealthDialog/No"},
      {"GamePlay", "Canvas/MoreTimeDialog", "Canvas/MoreTimeDialog/No"},
      {"FreeKillMode", "Canvas/PauseDialog", "Canvas/PauseDialog/Resume"},
      {"FreeKillMode", "Canvas/RunOverDialog", nullptr},
  };
  const char* const behind[] = {"Canvas/HUD/Pause", "Canvas/HUD/UpgradeGun",
                                "Canvas/PlayerControls/Joystick"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    start(c.scene, {{"CurrentLevel", 3}});
    for (const char* path : behind) {
      if (engine_->find_by_path(path)) at(path).set_active(true);
    }
    // Nothing else over the play: only the dialog under test.
    for (const char* other : {"Canvas/MissionDialog", "Canvas/StoryDialog"})
      if (engine_->find_by_path(other)) at(other).set_active(false);
    engine_->step(0.02f);
    for (const char* path : behind) {
      if (engine_->find_by_path(path)) {
        EXPECT_EQ(engine::WidgetDriver::why_not_pressable(*engine_, path), "") << path;
      }
    }
    at(c.dialog).set_active(true);
    engine_->step(0.02f);
    for (const char* path : behind) {
      if (engine_->find_by_path(path)) {
        EXPECT_NE(engine::WidgetDriver::why_not_pressable(*engine_, path), "") << path;
      }
    }
    if (c.own_button) {
      EXPECT_EQ(engine::WidgetDriver::why_not_pressable(*engine_, c.own_button), "");
    }
    const auto* dim = at(c.dialog).get_component<engine::Graphic>();
    ASSERT_NE(dim, nullptr);
    EXPECT_GE(dim->color.w, 0.5f);
  }
}

}  // namespace
