// A watcher attached to the scenario runner: when it hears of a run, of each
// frame and of the end, with the runner's error.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/runner/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/support/engine_fixture.h"

namespace app {
namespace {

using engine::Json;

// Records what it hears, one line each.
class Recorder : public RunWatcher {
 public:
  std::vector<std::string> heard;
  void started(engine::Engine& e) override {
    heard.push_back("started, scene \"" + e.active_scene_name() + "\"");
  }
  void frame(engine::Engine& e) override {
    heard.push_back("frame " + std::to_string(e.clock().frame_count()) + " in " +
                    e.active_scene_name());
  }
  void finished(engine::Engine& e, const std::string& error) override {
    heard.push_back("finished after frame " + std::to_string(e.clock().frame_count()) + ": " +
                    (error.empty() ? "ok" : error));
  }
};

class RunWatcherTest : public ::testing::Test {
 protected:
  RunWatcherTest() {
    engine::Log::set_echo(false);
    dir_.write("scenes/build.json", R"({"scenes": ["Arena"]})");
    dir_.write("scenes/Arena.json", R"({"objects": [{"name": "Board"}]})");
  }
  ~RunWatcherTest() override { engine::Log::set_echo(true); }

  engine::testing::TempDir dir_;
  Recorder recorder_;
  std::ostringstream out_;
  ScenarioRunner runner_{{dir_.path(), std::nullopt, std::nullopt, &recorder_}, out_};
};

TEST_F(RunWatcherTest, HearsEveryFrameOfTheRunAndItsEnd) {
  // A wait runs frames of its own, outside the frames steps.
  EXPECT_EQ(runner_.run(Json::parse(R"({"scene": "Arena", "steps": [
    {"frames": 1, "dt": 0.25},
    {"wait_until": {"exists": "Board", "equals": false}, "timeout": 0.5, "dt": 0.25}]})")),
            "step 2: wait_until timed out after 0.5 game seconds: exists Board is true");
  EXPECT_EQ(recorder_.heard,
            (std::vector<std::string>{
                "started, scene \"\"", "frame 1 in Arena", "frame 2 in Arena", "frame 3 in Arena",
                "finished after frame 3: step 2: wait_until timed out after 0.5 game seconds: "
                "exists Board is true"}));
}

TEST_F(RunWatcherTest, HearsOnlyOfRunsThatMadeAnEngine) {
  ASSERT_EQ(runner_.run(Json::parse(R"({"scene": "Arena", "steps": [{"frames": 1}]})")), "");
  recorder_.heard.clear();
  // Refused before a new engine is made: the last run's engine is not this
  // run's end.
  EXPECT_EQ(runner_.run(Json::parse(R"([1, 2])")), "step 1: a script must be a JSON object");
  EXPECT_TRUE(recorder_.heard.empty());
  // A scene that cannot be loaded ends the run before its first frame.
  EXPECT_NE(runner_.run(Json::parse(R"({"scene": "Missing", "steps": [{"frames": 1}]})")), "");
  ASSERT_EQ(recorder_.heard.size(), 2u);
  EXPECT_EQ(recorder_.heard[0], "started, scene \"\"");
  EXPECT_EQ(recorder_.heard[1].rfind("finished after frame 0: scene: ", 0), 0u)
      << recorder_.heard[1];
}

}  // namespace
}  // namespace app
