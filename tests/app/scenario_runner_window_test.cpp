// The runner playing a script in a real window: the screen takes the asked
// size, every frame is drawn, and a screenshot step writes the frame just
// drawn; headless, the same step stops the script with a clear line.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/runner/scenario_runner.h"
#include "platform/data/json.h"
#include "platform/render/png_file.h"
#include "tests/support/x_display.h"

namespace app {
namespace {

using engine::Json;

const std::filesystem::path kLevel = std::filesystem::path(GAME_SOURCE_DIR) / "tests/game/data";

TEST(ScenarioRunnerWindow, ScreenshotsTheFrameJustDrawnAtTheAskedSize) {
  std::string why;
  if (!engine::testing::ensure_x_display(&why)) GTEST_SKIP() << why;
  const auto dir = std::filesystem::temp_directory_path() / "mission-game-runner-shots";
  std::filesystem::remove_all(dir);
  const Json script = Json::parse(
      R"({"scene": "GamePlay", "steps": [{"frames": 5},
          {"screenshot": ")" +
      (dir / "story.png").string() + R"("},
          {"click": "Canvas/StoryDialog/StoryOK"}, {"frames": 3},
          {"screenshot": ")" +
      (dir / "sub/mission.png").string() + R"("}]})");
  RunnerOptions options{kLevel, std::nullopt, std::nullopt};
  options.windowed = true;
  options.screen = std::make_pair(1024, 768);
  std::ostringstream out;
  ScenarioRunner runner(options, out);
  ASSERT_EQ(runner.run(script), "");
  EXPECT_NE(out.str().find("\"screenshot\""), std::string::npos);
  for (const char* name : {"story.png", "sub/mission.png"}) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_EQ(engine::read_png(dir / name, w, h, rgba), "") << name;
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
  }
}

TEST(ScenarioRunnerWindow, AScreenshotHeadlessSaysItNeedsTheWindow) {
  std::ostringstream out;
  ScenarioRunner runner({kLevel, std::nullopt, std::nullopt}, out);
  const std::string error = runner.run(
      Json::parse(R"({"scene": "GamePlay", "steps": [{"frames": 1}, {"screenshot": "x.png"}]})"));
  EXPECT_EQ(error, "step 2: a screenshot needs the window (run-script --windowed)");
}

}  // namespace
}  // namespace app
