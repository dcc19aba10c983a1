#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Log, CaptureSeesLinesAndTheSwitchSilencesEverything) {
  Log::set_echo(false);
  LogCapture capture;
  Log::info("入口已打开");
  Log::error("scene load failed");
  Log::set_enabled(false);
  Log::info("not shown");
  Log::set_enabled(true);
  Log::set_echo(true);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"入口已打开", "scene load failed"}));
  EXPECT_TRUE(capture.contains("load failed"));
  EXPECT_EQ(Log::recent().back(), "scene load failed");
}

}  // namespace
}  // namespace engine
