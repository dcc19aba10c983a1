// The runner's desktop-host steps: what the host answers and reports, set
// before the scene starts, and the calls it received printed in order.

#include <gtest/gtest.h>

#include <sstream>

#include "app/runner/scenario_runner.h"
#include "game/ads/AdEmpty.h"
#include "platform/core/log.h"
#include "tests/app/run_and_read.h"
#include "tests/support/engine_fixture.h"

namespace app {
namespace {

using engine::Json;

class RunnerHostTest : public ::testing::Test {
 protected:
  RunnerHostTest() {
    engine::Log::set_echo(false);
    dir_.write("scenes/build.json", R"({"scenes": ["Ads"]})");
    dir_.write("scenes/Ads.json", R"({"objects": [{"name": "AdManager",
      "components": [{"type": "AdEmpty"}]}]})");
  }
  ~RunnerHostTest() override {
    AdEmpty::ForgetChannelForTests();
    engine::Log::set_enabled(true);
    engine::Log::set_echo(true);
  }
  std::string run(const std::string& script) {
    return testing::run_and_read({dir_.path(), std::nullopt}, Json::parse(script), lines);
  }

  engine::testing::TempDir dir_;
  std::vector<Json> lines;
};

TEST_F(RunnerHostTest, TheHostIsSetBeforeTheSceneAndItsCallsArePrinted) {
  ASSERT_EQ(run(R"({"scene": "Ads", "steps": [
    {"host": {"channel": "OPPO", "answer": "none"}},
    {"frames": 1},
    {"call": "AdManager", "component": "AdEmpty", "op": "ADShowChaPing"},
    {"call": "AdManager", "component": "AdEmpty", "op": "ADShowReward", "arg": "Reward"},
    {"seconds": 1},
    {"print": "host"}]})"),
            "");
  EXPECT_EQ(AdEmpty::CurrentPlatform(), AdEmpty::platformName::OPPO);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], Json::parse(R"({"host": [
    {"target": "activity", "method": "ADShowNative", "args": []},
    {"target": "activity", "method": "ADShowReward", "args": ["\"Reward\""]}]})"));
}

TEST_F(RunnerHostTest, BadHostSettingsStopTheScript) {
  struct Case {
    const char* step;
    const char* error;
  };
  for (const Case& c : {Case{R"({"host": {"answer": "maybe"}})", "\"answer\" must be"},
                        Case{R"({"host": {"delay": -1}})", "\"delay\" must be"},
                        Case{R"({"host": {"channel": 3}})", "\"channel\" must be"},
                        Case{R"({"host": {"volume": 1}})", "unknown host setting \"volume\""},
                        Case{R"({"host": "Reward"})", "\"host\" must be an object"}}) {
    SCOPED_TRACE(c.step);
    const std::string error = run(std::string(R"({"scene": "Ads", "steps": [)") + c.step + "]}");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace app
