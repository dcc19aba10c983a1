// The mission controller, countdown and triggers, played through the test
// level: set-up from stored progress, the objective chain by contact, death,
// time-out and the races between the endings.

#include <gtest/gtest.h>

#include "game/player/PlayerController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/vehicles/PlaneController.h"
#include "platform/anim/animator.h"
#include "platform/camera/smooth_follow.h"
#include "platform/vehicles/aeroplane_controller.h"
#include "platform/vehicles/aeroplane_user_input.h"
#include "tests/game/support/level_fixture.h"

namespace game_testing {
namespace {

using engine::AudioEventKind;

class MissionTest : public LevelTest {};

TEST_F(MissionTest, FreshStoreStartsLevelZeroWithTheStoryAndTheScenesHealth) {
  start();
  EXPECT_EQ(gm().currentLevel, 0);
  EXPECT_TRUE(active("Levels/Level0"));
  EXPECT_FALSE(active("Levels/Level1"));
  EXPECT_TRUE(active("Levels/Level0/MissionStart"));
  EXPECT_FALSE(active("Levels/Level0/uzi"));
  EXPECT_TRUE(active("Canvas/TimerDisplay"));
  EXPECT_EQ(key("Weapon0"), 1);
  EXPECT_EQ(saved("Weapon0"), 0);  // written, not saved
  EXPECT_FLOAT_EQ(gm().playerHealth, 90);
  EXPECT_FLOAT_EQ(slider("Canvas/HUD/HealthBar"), 90);
  EXPECT_EQ(at("Player").transform().position(), engine::Vec3(0, 0, 0));
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(active("Player/Clothes" + std::to_string(i))) << i;
  EXPECT_EQ(gm().active_Player.get(), &at("Player"));
  EXPECT_EQ(gm().m_target.get(), &at("Player"));
  EXPECT_FALSE(gm().gameOver);
  // The interface: story panel, soldier's controls hidden, joystick images off.
  EXPECT_TRUE(active("Canvas/StoryDialog"));
  EXPECT_FALSE(active("Canvas/MissionDialog"));
  EXPECT_FALSE(active("Canvas/PlayerControls"));
  EXPECT_FALSE(at("Canvas/PlayerControls/Joystick").get_component<engine::Image>()->enabled());
  EXPECT_FALSE(at("Canvas/PlayerControls/Joystick/Knob").get_component<engine::Image>()->enabled());
  EXPECT_EQ(text("Canvas/HUD/CashText"), "0");
  EXPECT_TRUE(timer().stop);
}

TEST_F(MissionTest, StoredLevelOutfitAndHealthLevelShapeTheStart) {
  struct Case {
    int health_level;
    float health, bar, bar_max;
  };
  for (const Case& c : {Case{0, 90, 90, 100}, Case{1, 65, 65, 65}, Case{2, 85, 85, 85},
                        Case{3, 100, 100, 100}, Case{4, 90, 90, 100}}) {
    SCOPED_TRACE(c.health_level);
    start({{"healthLevel", c.health_level}, {"CurrentLevel", 2}, {"Clothes1", 1}, {"Clothes3", 2}});
    EXPECT_FLOAT_EQ(gm().playerHealth, c.health);
    EXPECT_FLOAT_EQ(slider("Canvas/HUD/HealthBar"), c.bar);
    EXPECT_FLOAT_EQ(at("Canvas/HUD/HealthBar").get_component<engine::Slider>()->max_value,
                    c.bar_max);
    EXPECT_TRUE(active("Levels/Level2/machine"));
    EXPECT_EQ(at("Player").transform().position(), engine::Vec3(0, 0, 200));
    EXPECT_TRUE(active("Player/Clothes1"));
    EXPECT_FALSE(active("Player/Clothes3"));  // only exactly 1 shows a piece
    EXPECT_TRUE(active("Canvas/MissionDialog"));
    EXPECT_TRUE(active("Canvas/PlayerControls"));
    EXPECT_FALSE(active("Canvas/StoryDialog"));
  }
}

TEST_F(MissionTest, LevelZeroIsPlayedThroughByContact) {
  start();
  click("Canvas/StoryDialog/StoryOK");
  click("Canvas/MissionDialog/MissionOK");
  seconds(10.1);

  // The start zone opens the zone's dialog in slow motion; its close button ends it.
  touch("Levels/Level0/MissionStart/Zone");
  EXPECT_TRUE(active("Canvas/ZoneDialog"));
  EXPECT_EQ(text("Canvas/ZoneDialog/ZoneText"), "钥匙在前面");
  EXPECT_EQ(gm().currentMissionNumb, 1);
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0.01f);
  click("Canvas/ZoneDialog/Close");
  EXPECT_FALSE(active("Canvas/ZoneDialog"));
  EXPECT_EQ(text("Canvas/ZoneDialog/ZoneText"), " ");
  EXPECT_EQ(gm().currentMissionNumb, 0);
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);

  touch("Levels/Level0/MissionStart/Key");
  EXPECT_EQ(gm().current_Objective, 1);
  EXPECT_FALSE(active("Levels/Level0/MissionStart"));
  EXPECT_TRUE(active("Levels/Level0/uzi"));
  EXPECT_EQ(gm().activeObjective.get(), &at("Levels/Level0/uzi"));

  engine().settings().set("Weapon0", 0);
  touch("Levels/Level0/uzi");
  EXPECT_EQ(key("Weapon0"), 1);
  EXPECT_FALSE(active("Canvas/BuyGunDialog"));
  EXPECT_EQ(gm().current_Objective, 2);

  touch("Levels/Level0/Parking");
  EXPECT_TRUE(gm().gameOver);
  EXPECT_EQ(gm().current_Objective, 3);
  seconds(1.8);
  EXPECT_FALSE(active("Canvas/WinDialog"));
  seconds(0.3);
  EXPECT_TRUE(active("Canvas/WinDialog"));
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0);
  EXPECT_EQ(saved("Cash"), 500);
  EXPECT_EQ(saved("UnlockLevels"), 1);
  EXPECT_EQ(saved("LevelLocked1"), 1);
  EXPECT_EQ(text("Canvas/WinDialog/WinCash"), "500");

  // Past the last objective nothing more happens.
  gm().UpdateObjective();
  EXPECT_EQ(gm().current_Objective, 3);
}

TEST_F(MissionTest, CarAndCampObjectivesOfLevelOne) {
  start({{"CurrentLevel", 1}});
  click("Canvas/MissionDialog/MissionOK");
  seconds(10.1);
  const engine::Vec3 car_start = at("PlayerCar").transform().position();

  // The car while the objective is the bazooka: no objective change, the car
  // stays (parked on its wheels), and the soldier gets in all the same.
  touch("PlayerCar");
  EXPECT_EQ(gm().current_Objective, 0);
  EXPECT_LT(glm::distance(at("PlayerCar").transform().position(), car_start), 0.05f);
  EXPECT_EQ(gm().active_Player.get(), &at("PlayerCar"));
  ui().ExitVehicle();
  seconds(1.3);

  // The bazooka opens its purchase dialog and advances in the same contact.
  touch("Levels/Level1/baz");
  EXPECT_TRUE(active("Canvas/BuyGunDialog"));
  EXPECT_EQ(text("Canvas/BuyGunDialog/BuyText"), "购买 火箭筒 需要 $5000");
  EXPECT_EQ(gm().current_Objective, 1);
  EXPECT_EQ(gm().activeObjective->name(), "EnterCar");
  at("Canvas/BuyGunDialog").set_active(false);  // put aside without the lost level

  at("Player").transform().set_position({0, 0, 100});
  frames(2);
  touch("PlayerCar");
  // Moved there in the contact's step; the body has fallen a step's worth since.
  EXPECT_LT(glm::distance(at("PlayerCar").transform().position(),
                          at("Levels/Level1/EnterCar").transform().position()),
            0.05f);
  EXPECT_EQ(gm().current_Objective, 2);
  EXPECT_TRUE(active("Levels/Level1/Camp"));

  // A kill that leaves someone under the objective: the check finds him.
  GameObject& camp = at("Levels/Level1/Camp");
  camp.child(0)->detach_from_parent();
  gm().UpdateSubObjective();
  seconds(3.1);
  EXPECT_FALSE(gm().is_invoking("WinDelay"));
  // The last one: checked 3 s later, won 3 s after that.
  camp.child(0)->detach_from_parent();
  gm().UpdateSubObjective();
  seconds(2.9);
  EXPECT_FALSE(gm().is_invoking("WinDelay"));
  seconds(0.2);
  EXPECT_TRUE(gm().is_invoking("WinDelay"));
  EXPECT_FALSE(gm().gameOver);  // the check does not set it
  seconds(2.8);
  EXPECT_FALSE(active("Canvas/WinDialog"));
  seconds(0.3);
  EXPECT_TRUE(active("Canvas/WinDialog"));
  EXPECT_EQ(saved("Cash"), 1000);
}

TEST_F(MissionTest, PlaneObjectivesAndParkingOfLevelTwo) {
  start({{"CurrentLevel", 2}, {"Weapon2", 1}});
  click("Canvas/MissionDialog/MissionOK");
  seconds(10.1);
  touch("Levels/Level2/machine");
  EXPECT_FALSE(active("Canvas/BuyGunDialog"));  // owned already
  EXPECT_EQ(field(ui(), "selected_gun"), 2);
  touch("PlayerPlane");
  EXPECT_EQ(at("PlayerPlane").transform().position(),
            at("Levels/Level2/Fly").transform().position());
  EXPECT_EQ(gm().current_Objective, 2);

  // On foot at the parking spot: the plane is not the active body and keeps flying.
  ui().ExitVehicle();
  seconds(1.3);
  touch("Levels/Level2/Parking");
  EXPECT_TRUE(at("PlayerPlane").get_component<engine::AeroplaneController>()->enabled());
  EXPECT_TRUE(gm().gameOver);
}

TEST_F(MissionTest, ParkingStopsThePlaneOnlyWhenItIsTheActiveBody) {
  start({{"CurrentLevel", 2}});
  gm().active_Player = &at("PlayerPlane");
  gm().DisablePlaneControls();
  EXPECT_FALSE(at("PlayerPlane").get_component<engine::AeroplaneController>()->enabled());
  EXPECT_FALSE(at("PlayerPlane").get_component<engine::AeroplaneUserInput>()->enabled());
}

TEST_F(MissionTest, DeathRunsOnceAndDamageGoesOn) {
  start({{"CurrentLevel", 3}});
  gm().ReducePlayerHealth(50);
  EXPECT_FALSE(gm().gameOver);
  gm().ReducePlayerHealth(50);
  EXPECT_FLOAT_EQ(gm().playerHealth, -10);
  EXPECT_FLOAT_EQ(slider("Canvas/HUD/HealthBar"), -10);
  EXPECT_TRUE(gm().gameOver);
  GameObject& soldier = at("Player");
  EXPECT_FALSE(soldier.get_component<ThirdPersonUserControl>()->enabled());
  EXPECT_FALSE(soldier.get_component<ThirdPersonCharacter>()->enabled());
  EXPECT_FALSE(soldier.get_component<PlayerController>()->enabled());
  EXPECT_FLOAT_EQ(soldier.get_component<engine::Animator>()->get_layer_weight(1), 0);
  frame();
  EXPECT_TRUE(soldier.get_component<engine::Animator>()->is_in_state("Death"));
  EXPECT_TRUE(active("Player"));  // on foot: no explosion, the body stays

  gm().ReducePlayerHealth(20);  // after death: lower still, no second sequence
  EXPECT_FLOAT_EQ(slider("Canvas/HUD/HealthBar"), -30);
  seconds(2.9);
  EXPECT_FALSE(active("Canvas/LoseDialog"));
  seconds(0.2);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
  EXPECT_EQ(sounds(AudioEventKind::OneShot, "GameController", "lose"), 1);
  EXPECT_FALSE(log_.contains("AdEmpty"));
}

TEST_F(MissionTest, TheHazardKillsAtFullHealth) {
  start({{"CurrentLevel", 3}, {"healthLevel", 3}});
  touch("Hazard");
  EXPECT_FLOAT_EQ(gm().playerHealth, -900);
  EXPECT_TRUE(gm().gameOver);
}

TEST_F(MissionTest, DyingInThePlaneBlowsItUp) {
  start({{"CurrentLevel", 3}});
  gm().active_Player = &at("PlayerPlane");
  gm().ReducePlayerHealth(1000);
  EXPECT_FALSE(active("PlayerPlane"));
  ASSERT_NE(engine().find("Blast(Clone)") ? engine().find("Blast(Clone)") : engine().find("Blast"),
            nullptr);
  seconds(2.1);
  EXPECT_EQ(engine().find("Blast(Clone)") ? engine().find("Blast(Clone)") : engine().find("Blast"),
            nullptr);
  EXPECT_FALSE(at("Player").get_component<PlayerController>()->enabled());
}

TEST_F(MissionTest, DyingInTheCarKillsTheHiddenSoldierWithoutABlast) {
  start({{"CurrentLevel", 3}});
  gm().active_Player = &at("PlayerCar");
  at("Player").set_active(false);  // the soldier rides hidden
  gm().ReducePlayerHealth(1000);
  EXPECT_TRUE(active("PlayerCar"));
  EXPECT_EQ(engine().find("Blast(Clone)"), nullptr);
  EXPECT_EQ(engine().find("Blast"), nullptr);
  GameObject& soldier = at("Player");
  EXPECT_FLOAT_EQ(soldier.get_component<engine::Animator>()->get_layer_weight(1), 0);
  EXPECT_FALSE(soldier.get_component<ThirdPersonUserControl>()->enabled());
  EXPECT_FALSE(soldier.get_component<ThirdPersonCharacter>()->enabled());
  EXPECT_FALSE(soldier.get_component<PlayerController>()->enabled());
  seconds(3.1);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
}

TEST_F(MissionTest, ChecksAfterTheLastObjectiveFindNothing) {
  start({{"CurrentLevel", 3}});
  gm().UpdateObjective();  // the only objective: won 2 s later
  gm().UpdateSubObjective();
  gm().UpdateObjective();  // nothing left to complete
  EXPECT_EQ(gm().current_Objective, 1);
  seconds(2.1);
  EXPECT_TRUE(active("Canvas/WinDialog"));
  engine::Time::set_time_scale(1);  // the panel holds time; let the check come due
  seconds(1);                       // the check ran and scheduled nothing
  EXPECT_FALSE(gm().is_invoking("WinDelay"));
  EXPECT_FALSE(gm().is_invoking("CheckSubObjective"));
}

TEST_F(MissionTest, AStoredLevelTheSceneLacksIsReportedAndStartsNothing) {
  for (int level : {10, -1}) {
    SCOPED_TRACE(level);
    start({{"CurrentLevel", level}});
    EXPECT_TRUE(log_.contains("no level " + std::to_string(level)));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(active("Levels/Level" + std::to_string(i))) << i;
    EXPECT_EQ(gm().activeLevel.get(), nullptr);
    EXPECT_EQ(key("Weapon0"), 1);
    // Triggers and damage calling in find no objective to advance.
    gm().UpdateObjective();
    gm().UpdateSubObjective();
    gm().ReducePlayerHealth(1000);
    seconds(4);
    EXPECT_TRUE(active("Canvas/LoseDialog"));
  }
}

TEST_F(MissionTest, ANewGameplaySceneComesWithItsOwnGuards) {
  start({{"CurrentLevel", 3}});
  GameManager* first = &gm();
  gm().ReducePlayerHealth(1000);
  seconds(3.1);
  EXPECT_TRUE(active("Canvas/LoseDialog"));

  engine::Time::set_time_scale(1);
  ASSERT_EQ(engine().load_scene_now("GamePlay"), "");
  frame();
  ASSERT_NE(GameManager::instance.get(), nullptr);
  EXPECT_NE(&gm(), first);
  EXPECT_FALSE(active("Canvas/LoseDialog"));
  gm().ReducePlayerHealth(1000);
  EXPECT_TRUE(gm().gameOver);
  EXPECT_FALSE(at("Player").get_component<PlayerController>()->enabled());
  seconds(3.1);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
}

TEST_F(MissionTest, TheCameraTakesTheFramingOfItsNewTarget) {
  start({{"CurrentLevel", 3}});
  auto* follow = at("Main Camera").get_component<engine::SmoothFollow>();
  ASSERT_EQ(engine::Registry::call(gm(), "ChangeCamTarget", std::string("PlayerCar")), true);
  EXPECT_EQ(follow->target.get(), &at("PlayerCar"));
  EXPECT_FLOAT_EQ(follow->distance, 8);
  EXPECT_FLOAT_EQ(follow->height, 3);
  EXPECT_FLOAT_EQ(follow->rotation_damping, 2);
  EXPECT_FLOAT_EQ(follow->height_damping, 1);

  // A body without framing is followed with the framing the camera had.
  gm().ChangeCamTarget(&at("Hazard"));
  EXPECT_EQ(follow->target.get(), &at("Hazard"));
  EXPECT_FLOAT_EQ(follow->distance, 8);
  // A path to nothing leaves the camera alone and says so.
  engine::Registry::call(gm(), "ChangeCamTarget", std::string("Nowhere"));
  EXPECT_EQ(follow->target.get(), &at("Hazard"));
  EXPECT_TRUE(log_.contains("Nowhere"));
}

TEST_F(MissionTest, CountdownRunsOutOnTheFirstFrameBelowZero) {
  start({{"CurrentLevel", 3}});
  click("Canvas/MissionDialog/MissionOK");
  // The intro: 10 s, then the countdown starts from 300 s.
  seconds(9.75, 0.25);
  EXPECT_TRUE(timer().stop);
  EXPECT_TRUE(active("Canvas/LevelAnim"));
  frame(0.25);
  EXPECT_FALSE(active("Canvas/LevelAnim"));
  EXPECT_FALSE(timer().stop);
  EXPECT_FLOAT_EQ(timer().timeLeft, 300);
  EXPECT_TRUE(active("Canvas/PlayerControls"));
  frames(1200, 0.25);
  EXPECT_FLOAT_EQ(timer().timeLeft, 0);  // exactly 0 is not yet a time-out
  EXPECT_FALSE(gm().gameOver);
  frame(0.25);
  EXPECT_TRUE(timer().stop);
  EXPECT_TRUE(gm().gameOver);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
  EXPECT_FLOAT_EQ(slider("Canvas/HUD/TimeBar"), -0.25f);
}

TEST_F(MissionTest, ASecondTimeOutEndsNothingMore) {
  start({{"CurrentLevel", 3}});
  timer().StartTimer(0.1f);
  frames(10);
  EXPECT_TRUE(timer().stop);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
  EXPECT_EQ(sounds(AudioEventKind::OneShot, "GameController", "lose"), 1);
  engine::Time::set_time_scale(1);
  timer().StartTimer(0.1f);
  frame();
  EXPECT_FALSE(timer().stop);
  frames(10);
  EXPECT_TRUE(timer().stop);
  EXPECT_EQ(sounds(AudioEventKind::OneShot, "GameController", "lose"), 1);
  EXPECT_FALSE(active("Canvas/WinDialog"));
}

TEST_F(MissionTest, CountdownDigits) {
  start({{"CurrentLevel", 3}});
  struct Case {
    float left;
    int minutes, seconds;
    const char* min_text;
    const char* sec_text;
  };
  for (const Case& c : {Case{65.5f, 1, 5, "01", "05"}, Case{0.5f, 0, 0, "00", "00"},
                        Case{59.75f, 0, 59, "00", "59"}, Case{725, 12, 5, "12", "05"}}) {
    SCOPED_TRACE(c.left);
    timer().StartTimer(c.left + 0.25f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(timer().timeLeft, c.left);
    EXPECT_EQ(field(timer(), "minutes"), c.minutes);
    EXPECT_EQ(field(timer(), "seconds"), c.seconds);
    EXPECT_EQ(field(timer(), "minuteText"), c.min_text);
    EXPECT_EQ(field(timer(), "secondsText"), c.sec_text);
    EXPECT_EQ(field(timer(), "totalTime"), c.left + 0.25f);
  }
}

TEST_F(MissionTest, SlowMotionStretchesTheCountdownAndTheWinDelay) {
  start({{"CurrentLevel", 3}});
  timer().StartTimer(300);
  gm().ActiveMissionDailog(2, "看这里");
  seconds(10);
  EXPECT_NEAR(timer().timeLeft, 299.9f, 0.01f);
  gm().UpdateObjective();  // the level's only objective: win in 2 s of game time
  seconds(150);
  EXPECT_FALSE(active("Canvas/WinDialog"));
  seconds(51);
  EXPECT_TRUE(active("Canvas/WinDialog"));
}

TEST_F(MissionTest, EndingRaces) {
  // Last objective, then death within 2 s: the win comes first.
  start({{"CurrentLevel", 3}});
  gm().UpdateObjective();
  seconds(0.5);
  gm().ReducePlayerHealth(1000);
  seconds(5);
  EXPECT_TRUE(active("Canvas/WinDialog"));
  EXPECT_FALSE(active("Canvas/LoseDialog"));
  EXPECT_EQ(saved("Cash"), 300);

  // Last objective, then the time runs out within 2 s: lost at once.
  start({{"CurrentLevel", 4}});
  timer().StartTimer(0.5f);
  gm().UpdateObjective();
  seconds(1);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
  seconds(3);
  EXPECT_FALSE(active("Canvas/WinDialog"));
  EXPECT_EQ(saved("Cash"), 0);
}

TEST_F(MissionTest, TheEndPanelOpensOncePerScene) {
  start({{"CurrentLevel", 5}});
  gm().GameOver(true);
  gm().GameOver(false);
  gm().GameOver(true);
  frame();
  EXPECT_TRUE(active("Canvas/WinDialog"));
  EXPECT_FALSE(active("Canvas/LoseDialog"));
  EXPECT_EQ(key("Cash"), 500);
  EXPECT_EQ(sounds(AudioEventKind::OneShot, "GameController", "win"), 1);
  // Once from the interface, once from the panel's own game-over hook.
  int lines = 0;
  for (const auto& l : log_.lines()) lines += l.find("游戏结束") != std::string::npos;
  EXPECT_EQ(lines, 2);
}

}  // namespace
}  // namespace game_testing
