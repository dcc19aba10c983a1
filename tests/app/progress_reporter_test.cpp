// The demonstration's progress lines over the test level, played by a
// script through the runner: one line per change, in the order they happened.

#include "app/progress_reporter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace app {
namespace {

using engine::Json;

// The printed lines without their game-time stamps.
std::vector<std::string> texts(const std::string& out) {
  // Splits the output at its newlines; a blank line in the middle stays in the list as an empty
  // string, which the expectations below count on.
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // The mark is a space, an "s" and two spaces. The closing summary's "15.2 s of game time" has
    // one space after its "s", so it is not taken for a stamp and stays whole.
    const auto stamp = l.find(" s  ");
    // The 4 is the length of the mark, so "3.0 s  paused" becomes "paused".
    lines.push_back(stamp == std::string::npos ? l : l.substr(stamp + 4));
  }
  return lines;
}

// Plays the game's test level with the reporter attached as the runner's watcher; what the
// reporter writes gathers in out_ for the test to read afterwards.
class ProgressReporterTest : public ::testing::Test {
 protected:
  // The echo switch is shared by the whole process, so the destructor turns it on again for the
  // tests that follow.
  ProgressReporterTest() { engine::Log::set_echo(false); }
  ~ProgressReporterTest() override { engine::Log::set_echo(true); }

  // Returns the runner's error, empty on success. The steps are pasted in after a comma, so they
  // must hold at least one step and no comma at either end.
  std::string run(const std::string& steps) {
    std::ostringstream discard;
    // The runner's own printed lines go to a stream nobody reads; the reporter writes to out_
    // instead, so the two cannot mix.
    ScenarioRunner runner(
        {std::string(GAME_SOURCE_DIR) + "/tests/game/data", std::nullopt, std::nullopt, &reporter_},
        discard);
    return runner.run(Json::parse(R"({"scene": "GamePlay", "steps": [
      {"set_keys": {"CurrentLevel": 0, "Cash": 500}}, {"frames": 2},
      {"click": "Canvas/StoryDialog/StoryOK"}, {"frames": 2},
      {"click": "Canvas/MissionDialog/MissionOK"}, {"seconds": 11}, )" +
                                  steps + "]}"));
  }

  // Must stay declared before reporter_, which is built on it: members are made in the order of
  // declaration.
  std::ostringstream out_;
  ProgressReporter reporter_{out_};
};

// Health goes from 90 to 65 and then, by 80 more, to -15: the report shows the value below zero as
// it is.
TEST_F(ProgressReporterTest, PrintsEachChangeOnceInPlayOrder) {
  ASSERT_EQ(run(R"(
    {"click": "Canvas/HUD/Pause"}, {"frames": 2}, {"click": "Canvas/PauseDialog/Resume"},
    {"frames": 2},
    {"call": "GameController", "component": "GameManager", "op": "ReducePlayerHealth", "arg": 25},
    {"frames": 2},
    {"call": "GameController", "component": "UIManager1", "op": "RewardedVideoCallBackForTime"},
    {"seconds": 1},
    {"call": "GameController", "component": "GameManager", "op": "ReducePlayerHealth", "arg": 80},
    {"wait_until": {"active": "Canvas/LoseDialog", "equals": true}, "timeout": 10})"),
            "");
  const std::vector<std::string> lines = texts(out_.str());
  // Guards the indexing and the begin() + 2 below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "scene \"GamePlay\"");
  // Matches the start alone, leaving the number of levels open.
  EXPECT_EQ(lines[1].rfind("level 1 of ", 0), 0u) << lines[1];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{
                "3 objectives, health 90, on foot, cash 500",
                "intro playing",
                "countdown started: 5:00 left",
                "paused",
                "resumed",
                "health 65 (-25)",
                "countdown set: 1:00 left",
                "health -15 (-80)",
                "level lost (killed): 0 of 3 objectives, 0 enemies killed, health -15, 0:56 left",
                "",
                "Lost level 1 (killed) in 15.2 s of game time: 0 of 3 objectives, 0 enemies "
                "killed, health -15, 0:56 left.",
                "Cash stored: 500.",
            }));
  ASSERT_EQ(reporter_.results().size(), 1u);
  EXPECT_FALSE(reporter_.results()[0].won);
}

// Enemies and cars that join the level after it began (copies of their
// templates, one made under another) are followed as those there from the
// start: each death is told once, in scene order within a frame.
TEST_F(ProgressReporterTest, CountsDestructiblesThatJoinLater) {
  // The rider's health is zeroed before the car's, both ahead of the same frames, yet the car is
  // expected first: a parent precedes its child in scene order.
  ASSERT_EQ(run(R"(
    {"spawn": "GroundSoldier", "position": [200, 0, 200], "name": "LateSoldier"},
    {"spawn": "TargetCar", "position": [220, 0, 200], "name": "LateCar"}, {"frames": 2},
    {"set": "LateSoldier", "component": "EnemyFireGrounded", "name": "enemyHealth", "value": 0},
    {"frames": 2},
    {"spawn": "GroundSoldier", "position": [220, 2, 200], "parent": "LateCar", "name": "Rider"},
    {"frames": 2},
    {"set": "LateCar/Rider", "component": "EnemyFireGrounded", "name": "enemyHealth", "value": 0},
    {"set": "LateCar", "component": "CarDamage", "name": "health", "value": 0}, {"frames": 2})"),
            "");
  std::vector<std::string> deaths;
  // Keeps just the two kinds of death line; enemies and cars are numbered apart, so the rider is
  // enemy 2 while the car is car 1.
  for (const std::string& l : texts(out_.str()))
    if (l.rfind("enemy killed", 0) == 0 || l.rfind("target car destroyed", 0) == 0)
      deaths.push_back(l);
  EXPECT_EQ(deaths, (std::vector<std::string>{"enemy killed: LateSoldier (1)",
                                              "target car destroyed: LateCar (1)",
                                              "enemy killed: Rider (2)"}));
}

}  // namespace
}  // namespace app
