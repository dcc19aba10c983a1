#pragma once
// A short random jolt of the object it sits on (the main camera), requested by
// whatever fires. For now only the request; the jolt itself is filled in with
// the follow camera and its effects.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class ShakeObject : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<ShakeObject>& c);

  // Starts a shake now, replacing one already running (even a stronger one).
  void ShakeCamera(float shakePower, float shakeDuration);

  float shakeTimer = 0;   // seconds left; the shake runs while this is 0 or more
  float shakeAmount = 0;  // world units: radius of the offset added each frame
};
