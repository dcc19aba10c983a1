#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Log, CaptureSeesEveryLine) {
  Log::set_echo(false);
  LogCapture capture;
  Log::info("入口已打开");
  Log::error("scene load failed");
  Log::set_enabled(true);
  Log::set_echo(true);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"入口已打开", "scene load failed"}));
  EXPECT_TRUE(capture.contains("load failed"));
  EXPECT_EQ(Log::recent().back(), "scene load failed");
}

TEST(Log, SwitchedOffTheConsoleShowsOnlyErrorsButEveryLineIsKept) {
  LogCapture capture;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Log::set_enabled(false);
  Log::info("ADShowReward:Reward");
  Log::warning("not shown either");
  Log::error("scene load failed");
  Log::set_enabled(true);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "scene load failed\n");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"ADShowReward:Reward", "not shown either",
                                                       "scene load failed"}));
  EXPECT_EQ(Log::recent().back(), "scene load failed");
}

}  // namespace
}  // namespace engine
