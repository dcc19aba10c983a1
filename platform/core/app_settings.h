#pragma once
// The application's platform and screen settings: which kind of device the
// game runs on, the frame rate it aims for, and whether the screen may go to
// sleep. An engine service: engine.service<AppSettings>().
//
// The platform kind is the build's own (Android and iOS builds are phones)
// and can be set by tests and tools to run phone-only behaviour on a desktop.
// The frame rate and sleep time-out are requests to the host loop and the
// window layer, which read them each frame; headless runs only keep them.

#include "platform/core/subsystem.h"

namespace engine {

enum class PlatformKind { Desktop, Android, IOS };

class AppSettings : public Subsystem {
 public:
  // Sleep time-outs in seconds, or one of these.
  static constexpr int kSleepNever = -1;          // the screen stays on
  static constexpr int kSleepSystemSetting = -2;  // the device's own setting (default)
  // Target frame rate meaning "as fast as possible" (the default).
  static constexpr int kUnlimitedFrameRate = -1;

  explicit AppSettings(Engine&) {}

  static PlatformKind build_platform();
  PlatformKind platform() const { return platform_; }
  void set_platform(PlatformKind kind) { platform_ = kind; }
  // Android or iOS.
  bool is_phone() const {
    return platform_ == PlatformKind::Android || platform_ == PlatformKind::IOS;
  }

  // Frames per second the loop aims for; 0 or below means no limit.
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  // Seconds a frame should take at the target rate, 0 for no limit.
  double target_frame_seconds() const {
    return target_frame_rate_ > 0 ? 1.0 / target_frame_rate_ : 0.0;
  }

  int sleep_timeout() const { return sleep_timeout_; }
  void set_sleep_timeout(int timeout) { sleep_timeout_ = timeout; }

 private:
  PlatformKind platform_ = build_platform();
  int target_frame_rate_ = kUnlimitedFrameRate;
  int sleep_timeout_ = kSleepSystemSetting;
};

}  // namespace engine
