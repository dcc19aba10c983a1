// The HUD of the shipped level as a player reads it: the time left as
// minutes and seconds, the health as a number, the cash as stored after a
// purchase and on the win panel, the soldier's guns only while on foot; the
// level screen's tiles with name, completion and reward.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/menus/LevelTiles.h"
#include "game/mission/GameManager.h"
#include "game/mission/LevelStats.h"
#include "game/mission/StartMission.h"
#include "game/mission/Timer.h"
#include "game/ui/HudCountdown.h"
#include "game/ui/UIManager1.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;

class ShippedHud : public ::testing::Test {
 protected:
  ShippedHud() { engine::Log::set_echo(false); }
  ~ShippedHud() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }
  void start(const char* scene, const std::map<std::string, int>& keys) {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{
        std::string(GAME_SOURCE_DIR) + "/assets", dir_.path() / std::to_string(++run_)});
    for (const auto& [k, v] : keys) engine_->settings().set(k, v);
    engine_->settings().save();
    ASSERT_EQ(engine_->load_scene_now(scene), "");
    engine_->step(0.02f);
  }
  // Through the story and mission dialogs and the intro, into play.
  void play() {
    if (engine_->find_by_path("Canvas/StoryDialog")->active_self()) {
      ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/StoryDialog/StoryOK"), "");
    }
    engine_->run_frames(3, 0.02f);
    ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/MissionDialog/MissionOK"), "");
    engine_->run_seconds(10.5, 0.02f);
  }
  GameObject& at(const std::string& path) {
    GameObject* o = engine_->find_by_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  engine::Text& text(const std::string& path) { return *at(path).get_component<engine::Text>(); }
  GameManager& gm() { return *GameManager::instance.get(); }

  engine::testing::TempDir dir_;
  int run_ = 0;
  std::unique_ptr<engine::Engine> engine_;
};

TEST(HudCountdownFormat, MinutesAndSecondsCountingUpToTheNextWholeSecond) {
  struct Case {
    float left;
    const char* shown;
  };
  for (const Case c :
       {Case{300, "5:00"}, Case{294.9f, "4:55"}, Case{60, "1:00"}, Case{59.01f, "1:00"},
        Case{9.5f, "0:10"}, Case{0.2f, "0:01"}, Case{0, "0:00"}, Case{-0.7f, "0:00"}})
    EXPECT_EQ(HudCountdown::Format(c.left), c.shown) << c.left;
}

TEST_F(ShippedHud, TimeAndHealthReadAsNumbersInPlay) {
  start("GamePlay", {{"CurrentLevel", 3}});
  play();
  engine_->run_seconds(5.2, 0.02f);
  EXPECT_EQ(text("Canvas/HUD/TimeText").text, "4:55");
  EXPECT_EQ(text("Canvas/HUD/HealthText").text, "90");
  gm().ReducePlayerHealth(12.5f);
  engine_->step(0.02f);
  EXPECT_EQ(text("Canvas/HUD/HealthText").text, "78");  // 77.5 left: still alive
  // The last half minute is shown in the danger colour.
  gm().TimerRef->timeLeft = 20;
  engine_->step(0.02f);
  EXPECT_EQ(text("Canvas/HUD/TimeText").text, "0:20");
  EXPECT_GT(text("Canvas/HUD/TimeText").color.x, 0.8f);
  EXPECT_LT(text("Canvas/HUD/TimeText").color.y, 0.3f);
}

// Cash shows once, as stored: after an upgrade is bought and when the win
// panel has paid the level's reward (neither refreshed the HUD before).
TEST_F(ShippedHud, CashShowsWhatIsStoredAfterAPurchaseAndAWin) {
  start("GamePlay", {{"CurrentLevel", 0}, {"Cash", 40000}});
  play();
  EXPECT_FALSE(at("Canvas/HUD/CoinsText").active_in_hierarchy());
  EXPECT_EQ(text("Canvas/HUD/CashText").text, "40000");
  ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/HUD/UpgradeGun"), "");
  engine_->step(0.02f);
  EXPECT_EQ(text("Canvas/HUD/CashText").text, "10000");
  gm().GameOver(true);
  engine_->run_seconds(6, 0.02f);
  ASSERT_TRUE(at("Canvas/WinDialog").active_in_hierarchy());
  EXPECT_EQ(engine_->settings().get("Cash"), 10500);
  EXPECT_EQ(text("Canvas/HUD/CashText").text, "10500");
  // Nothing is left to go to once the level is won.
  EXPECT_EQ(text("Canvas/HUD/ObjectiveText").text, "");
  EXPECT_FALSE(at("Canvas/HUD/ObjectiveMarker").active_in_hierarchy());
  EXPECT_FALSE(at("Canvas/HUD/EdgeArrow").active_in_hierarchy());
}

TEST_F(ShippedHud, TheSoldiersGunsShowOnlyOnFoot) {
  start("GamePlay", {{"CurrentLevel", 0}});
  play();
  EXPECT_TRUE(at("Canvas/HUD/Gun2").active_in_hierarchy());
  gm().active_Player = gm().player_plane;
  engine_->step(0.02f);
  for (const char* gun : {"Canvas/HUD/Gun0", "Canvas/HUD/Gun1", "Canvas/HUD/Gun2"})
    EXPECT_FALSE(at(gun).active_in_hierarchy()) << gun;
  gm().active_Player = gm().player;
  engine_->step(0.02f);
  EXPECT_TRUE(at("Canvas/HUD/Gun2").active_in_hierarchy());
}

TEST_F(ShippedHud, LevelTilesShowNameCompletionAndReward) {
  // Levels 1 and 2 won in order; level 3 open, level 4 locked.
  start("LevelSelection", {{"UnlockLevels", 2}, {"LevelLocked1", 1}, {"LevelLocked2", 1}});
  engine_->step(0.02f);
  EXPECT_EQ(text("Canvas/Levels/Level1/Name").text, "新兵训练");
  EXPECT_EQ(text("Canvas/Levels/Level1/Status").text, "已完成\n奖励 $500");
  EXPECT_EQ(text("Canvas/Levels/Level3/Status").text, "奖励 $1200");
  EXPECT_TRUE(at("Canvas/Levels/Level3/Status").active_in_hierarchy());
  EXPECT_FALSE(at("Canvas/Levels/Level4/Status").active_in_hierarchy()) << "under its lock";
  EXPECT_TRUE(at("Canvas/Levels/Level4/Lock").active_in_hierarchy());
  const std::vector<int> rewards = at("Canvas/Levels").get_component<LevelTiles>()->rewards;

  // The tiles' rewards are what the levels pay.
  start("GamePlay", {});
  GameObject& levels = *gm().Levels.get();
  ASSERT_EQ(rewards.size(), 10u);
  for (std::size_t i = 0; i < rewards.size(); ++i)
    EXPECT_EQ(levels.child(i)->get_component<LevelStats>()->levelPoints, rewards[i])
        << "level " << i + 1;
}

// The rally point of each level says something of its own.
TEST_F(ShippedHud, EachLevelsRallyTextIsItsOwn) {
  start("GamePlay", {});
  std::map<std::string, int> seen;
  GameObject& levels = *gm().Levels.get();
  for (std::size_t i = 0; GameObject* level = levels.child(i); ++i)
    if (GameObject* zone = level->find("MissionStart/Zone"))
      if (const auto* rally = zone->get_component<StartMission>()) {
        EXPECT_EQ(seen.count(rally->missionText), 0u)
            << "level " << i + 1 << " repeats level " << seen[rally->missionText];
        seen[rally->missionText] = static_cast<int>(i) + 1;
      }
  EXPECT_GE(seen.size(), 6u);
}

}  // namespace
