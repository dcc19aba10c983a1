/*
 * Checks the settings service of the fixture's engine: the platform kind alone decides whether it
 * counts as a phone, and the frame rate and sleep timeout start at their defaults and then follow
 * what is set.
 */
#include "platform/core/app_settings.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class AppSettingsTest : public testing::EngineTest {};

TEST_F(AppSettingsTest, PlatformKindDecidesIsPhone) {
  AppSettings& app = engine().service<AppSettings>();
  EXPECT_EQ(app.platform(), AppSettings::build_platform());
  const struct {
    PlatformKind kind;
    bool phone;
  } cases[] = {
      {PlatformKind::Desktop, false}, {PlatformKind::Android, true}, {PlatformKind::IOS, true}};
  for (const auto& c : cases) {
    app.set_platform(c.kind);
    EXPECT_EQ(app.is_phone(), c.phone) << static_cast<int>(c.kind);
  }
}

TEST_F(AppSettingsTest, FrameRateAndSleepTimeout) {
  AppSettings& app = engine().service<AppSettings>();
  EXPECT_EQ(app.target_frame_rate(), AppSettings::kUnlimitedFrameRate);
  // No limit reads as 0 seconds per frame, so a caller must not divide by it.
  EXPECT_EQ(app.target_frame_seconds(), 0.0);
  app.set_target_frame_rate(60);
  EXPECT_DOUBLE_EQ(app.target_frame_seconds(), 1.0 / 60);
  EXPECT_EQ(app.sleep_timeout(), AppSettings::kSleepSystemSetting);
  app.set_sleep_timeout(AppSettings::kSleepNever);
  EXPECT_EQ(app.sleep_timeout(), -1);
}

}  // namespace
}  // namespace engine
