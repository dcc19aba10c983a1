/*
 * Fixes the starting platform kind at compile time, from the target's predefined macros.
 */
#include "platform/core/app_settings.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

PlatformKind AppSettings::build_platform() {
#if defined(__ANDROID__)
  return PlatformKind::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  return PlatformKind::IOS;
#else
  // macOS lands here too, since TARGET_OS_IPHONE is 0 there.
  return PlatformKind::Desktop;
#endif
}

}  // namespace engine
