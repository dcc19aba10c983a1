/*
 * Exercises the static Log through three views of the same lines: a LogCapture, the console
 * streams and the recent-lines buffer. The echo and enabled switches outlive a test, so each test
 * that turns one off turns it back on before its checks.
 */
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
  // With the console off, info and warning reach neither stream, while the error still goes to
  // stderr with a newline added; the capture and the recent buffer get all three.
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

TEST(Log, KeepsTheLatestLinesOldestFirstWithTheirConsoleFlags) {
  Log::set_echo(false);
  Log::clear_recent();
  const std::size_t total = LogLines::kLimit + 5;
  for (std::size_t i = 0; i < total; ++i) {
    Log::set_enabled(i % 3 != 0);  // every third line written with the console off
    Log::info("line " + std::to_string(i));
  }
  Log::set_enabled(true);
  Log::set_echo(true);
  const LogLines& kept = Log::recent();
  ASSERT_EQ(kept.size(), LogLines::kLimit);
  EXPECT_EQ(kept.front(), "line 5");
  EXPECT_EQ(kept.back(), "line " + std::to_string(total - 1));
  const LogHiddenFlags& hidden = Log::recent_hidden();
  ASSERT_EQ(hidden.size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(hidden[i], (i + 5) % 3 == 0) << kept[i];
  Log::clear_recent();
  EXPECT_TRUE(Log::recent().empty());
  Log::warning("after");
  EXPECT_EQ(Log::recent().size(), 1u);
  EXPECT_EQ(Log::recent().back(), "after");
}

}  // namespace
}  // namespace engine
