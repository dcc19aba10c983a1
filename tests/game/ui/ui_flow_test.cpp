// The level's interface flow on the test level: the typed instructions, the
// intro, pause and resume with the level's sounds, the end panels with the
// reward and the unlock rule, and leaving the level.

#include <gtest/gtest.h>

#include "game/ads/AdEmpty.h"
#include "game/mission/GameOver.h"
#include "platform/audio/audio_source.h"
#include "tests/game/support/level_fixture.h"

namespace game_testing {
namespace {

using engine::AudioEventKind;

class UiFlowTest : public LevelTest {};

TEST_F(UiFlowTest, InstructionsAreTypedOneCodePointAtATime) {
  // Level 2's instructions: five Chinese characters, three bytes each.
  start({{"CurrentLevel", 2}});
  const std::string typed = "飞到停机坪";
  const int n = 5;
  const double last = 0.01 + 0.1 * (n - 1);
  const std::string path = "Canvas/MissionDialog/MissionText";
  // Set-up ran in the first frame; the clock has not moved since.
  seconds(last - 0.005, 0.001f);
  EXPECT_EQ(text(path), "飞到停机");
  EXPECT_EQ(sounds(AudioEventKind::Play, path, "typing"), n - 1);
  seconds(0.01, 0.001f);
  EXPECT_EQ(text(path), typed);
  EXPECT_EQ(sounds(AudioEventKind::Play, path, "typing"), n);
  seconds(1, 0.01f);
  EXPECT_EQ(text(path), typed);
}

TEST_F(UiFlowTest, TypingWaitsWhilePaused) {
  start({{"CurrentLevel", 3}});
  click("Canvas/HUD/Pause");  // in the frame after the first character
  seconds(5);
  EXPECT_EQ(text("Canvas/MissionDialog/MissionText"), "L");
  click("Canvas/PauseDialog/Resume");
  seconds(1);
  EXPECT_EQ(text("Canvas/MissionDialog/MissionText"), "Level 3");
}

TEST_F(UiFlowTest, StoryThenMissionThenIntroOnTheFirstLevel) {
  start();
  click("Canvas/StoryDialog/StoryOK");
  EXPECT_FALSE(active("Canvas/StoryDialog"));
  EXPECT_TRUE(active("Canvas/MissionDialog"));
  EXPECT_EQ(sounds(AudioEventKind::Play, "GameController", "click"), 1);
  click("Canvas/MissionDialog/HelpOK");
  EXPECT_EQ(saved("showHelp"), 1);
  EXPECT_TRUE(active("Canvas/MissionDialog"));  // help closes nothing
  click("Canvas/MissionDialog/MissionOK");
  EXPECT_EQ(sounds(AudioEventKind::Play, "GameController", "click"), 2);  // no click for OK
  EXPECT_FALSE(active("Canvas/MissionDialog"));
  EXPECT_TRUE(active("Canvas/LevelAnim"));
  seconds(9.9);
  EXPECT_FALSE(active("Canvas/PlayerControls"));
  EXPECT_TRUE(timer().stop);
  seconds(0.2);
  EXPECT_FALSE(active("Canvas/LevelAnim"));
  EXPECT_TRUE(active("Canvas/PlayerControls"));
  EXPECT_TRUE(at("Canvas/PlayerControls/Joystick").get_component<engine::Image>()->enabled());
  EXPECT_TRUE(at("Canvas/PlayerControls/Joystick/Knob").get_component<engine::Image>()->enabled());
  EXPECT_FALSE(timer().stop);
  EXPECT_EQ(field(timer(), "totalTime"), 300);
}

TEST_F(UiFlowTest, PauseAndResumeSilenceTheLevel) {
  start({{"CurrentLevel", 3}});
  auto* ambience = at("Ambience").get_component<engine::AudioSource>();
  auto* music = at("Music").get_component<engine::AudioSource>();
  click("Canvas/HUD/Pause");
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0);
  EXPECT_TRUE(active("Canvas/PauseDialog"));
  EXPECT_FALSE(ambience->enabled());
  EXPECT_FALSE(music->enabled());
  EXPECT_TRUE(active("PlayerCar/Sounds"));  // on foot the car's holder is left alone
  click("Canvas/PauseDialog/Resume");
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
  EXPECT_FALSE(active("Canvas/PauseDialog"));
  EXPECT_TRUE(ambience->enabled());
  EXPECT_TRUE(music->enabled());
}

TEST_F(UiFlowTest, PauseWhileDrivingOrFlying) {
  start({{"CurrentLevel", 3}});
  gm().active_Player = &at("PlayerCar");
  click("Canvas/HUD/Pause");
  EXPECT_FALSE(active("PlayerCar/Sounds"));
  EXPECT_EQ(ui().car_aud.get(), &at("PlayerCar/Sounds"));
  click("Canvas/PauseDialog/Resume");
  EXPECT_TRUE(active("PlayerCar/Sounds"));

  gm().active_Player = &at("PlayerPlane");
  auto* wind = at("PlayerPlane/Wind").get_component<engine::AudioSource>();
  auto* sound = at("PlayerPlane/Engine").get_component<engine::AudioSource>();
  click("Canvas/HUD/Pause");
  EXPECT_TRUE(wind->mute());
  EXPECT_TRUE(sound->mute());
  click("Canvas/PauseDialog/Resume");
  EXPECT_FALSE(wind->mute());
  EXPECT_FALSE(sound->mute());
}

// Resuming brings back only what pausing switched off: after a pause in the
// car, a pause on foot leaves the car's sound holder as it is.
TEST_F(UiFlowTest, ResumingOnFootLeavesTheCarsSoundHolderAlone) {
  start({{"CurrentLevel", 3}});
  gm().active_Player = &at("PlayerCar");
  click("Canvas/HUD/Pause");
  click("Canvas/PauseDialog/Resume");
  ASSERT_EQ(ui().car_aud.get(), &at("PlayerCar/Sounds"));
  gm().active_Player = &at("Player");
  at("PlayerCar/Sounds").set_active(false);  // the parked car's engine is off
  click("Canvas/HUD/Pause");
  click("Canvas/PauseDialog/Resume");
  EXPECT_FALSE(active("PlayerCar/Sounds"));
}

TEST_F(UiFlowTest, UnlockRuleOnAWin) {
  struct Case {
    int level, unlocked;  // stored "CurrentLevel" and "UnlockLevels" before the win
    int unlocked_after, next_opened, cash;
    bool next_shown;
  };
  for (const Case& c : {Case{0, 0, 1, 1, 500, true},       // the furthest level: opens the next
                        Case{0, 1, 1, 0, 500, true},       // played again: reward only
                        Case{5, 2, 2, 0, 500, true},       // opened by a video: nothing opens
                        Case{8, 8, 9, 1, 800, true},       //
                        Case{9, 9, 9, 0, 9000, false}}) {  // the last level
    SCOPED_TRACE(c.level);
    start({{"CurrentLevel", c.level}, {"UnlockLevels", c.unlocked}});
    gm().GameOver(true);
    EXPECT_EQ(saved("UnlockLevels"), c.unlocked_after);
    EXPECT_EQ(saved("LevelLocked" + std::to_string(c.level + 1)), c.next_opened);
    EXPECT_EQ(saved("Cash"), c.cash);
    EXPECT_EQ(active("Canvas/WinDialog/Next"), c.next_shown);
    EXPECT_EQ(text("Canvas/WinDialog/WinCash"), std::to_string(c.cash));
  }
}

TEST_F(UiFlowTest, ALevelWorthNothingPaysNothing) {
  start({{"CurrentLevel", 2}, {"Cash", 70}});
  gm().GameOver(true);
  EXPECT_EQ(saved("Cash"), 70);
  EXPECT_EQ(text("Canvas/WinDialog/WinCash"), "0");
}

TEST_F(UiFlowTest, ALossStopsTimeAndPaysNothing) {
  start({{"CurrentLevel", 3}});
  gm().GameOver(false);
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
  EXPECT_FALSE(active("Canvas/WinDialog"));
  EXPECT_EQ(key("Cash"), 0);
  EXPECT_EQ(key("UnlockLevels"), 0);
  EXPECT_FALSE(at("Ambience").get_component<engine::AudioSource>()->enabled());
}

TEST_F(UiFlowTest, OnlyAWinAsksForAnInterstitial) {
  // The facade's adverts are not built yet: a request reaches the live facade
  // by name and says so in the log. The panels' own game-over hooks are
  // switched off so that only the interface's request counts.
  struct Case {
    bool win;
    int requests;
    const char* sound;  // played once on the interface's source
  };
  for (const Case& c : {Case{true, 1, "win"}, Case{false, 0, "lose"}}) {
    SCOPED_TRACE(c.win);
    start({{"CurrentLevel", 3}});
    GameObject& holder = engine().create_object("Ads");
    AdEmpty::Instance = holder.add_component<AdEmpty>();
    at("Canvas/WinDialog").get_component<GameOver>()->set_enabled(false);
    at("Canvas/LoseDialog").get_component<GameOver>()->set_enabled(false);
    const std::size_t before = log_.lines().size();  // the capture spans every start
    gm().GameOver(c.win);
    int requests = 0;
    for (std::size_t i = before; i < log_.lines().size(); ++i)
      requests += log_.lines()[i].find("ADShowChaPing") != std::string::npos;
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(sounds(AudioEventKind::OneShot, "GameController", c.sound), 1);
    EXPECT_EQ(sounds(AudioEventKind::OneShot, "GameController", c.win ? "lose" : "win"), 0);
    AdEmpty::Instance.reset();
  }
}

TEST_F(UiFlowTest, NextLevelLoadsTheFollowingLevel) {
  // The win panel's button, and the bare form that changes nothing on screen.
  struct Case {
    const char* op;
    int clicks;
    float time_scale;  // before the load
    bool win_panel, loading_panel;
  };
  for (const Case& c :
       {Case{"NextLevel", 1, 1, false, true}, Case{"Next_Level", 0, 0, true, false}}) {
    SCOPED_TRACE(c.op);
    start({{"CurrentLevel", 4}});
    gm().GameOver(true);
    ui().component_class()->find_operation(c.op)->call(ui(), {});
    EXPECT_EQ(sounds(AudioEventKind::Play, "GameController", "click"), c.clicks);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), c.time_scale);
    EXPECT_EQ(active("Canvas/WinDialog"), c.win_panel);
    EXPECT_EQ(active("Canvas/LoadingDialog"), c.loading_panel);
    EXPECT_EQ(key("CurrentLevel"), 5);
    EXPECT_EQ(saved("CurrentLevel"), 4);  // left for the next save
    frames(3);
    EXPECT_EQ(engine().active_scene_name(), "GamePlay");
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
    frame();
    EXPECT_EQ(gm().currentLevel, 5);
    EXPECT_TRUE(active("Levels/Level5"));
    EXPECT_FALSE(active("Canvas/WinDialog"));
  }
}

TEST_F(UiFlowTest, LeavingFromThePausePanel) {
  struct Case {
    const char* button;
    const char* scene;
  };
  for (const Case& c : {Case{"Restart", "GamePlay"}, Case{"FreeKill", "FreeKillMode"},
                        Case{"MainMenu", "MainMenu"}}) {
    SCOPED_TRACE(c.button);
    start({{"CurrentLevel", 3}});
    click("Canvas/HUD/Pause");
    ASSERT_EQ(engine::WidgetDriver::click(engine(), std::string("Canvas/PauseDialog/") + c.button),
              "");
    frame();
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
    EXPECT_TRUE(active("Canvas/LoadingDialog"));
    EXPECT_FALSE(active("Canvas/PauseDialog"));
    frames(2);
    EXPECT_EQ(engine().active_scene_name(), c.scene);
  }
}

}  // namespace
}  // namespace game_testing
