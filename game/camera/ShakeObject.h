#pragma once
// A short random jolt of the object it sits on (the main camera), requested by
// whatever fires. Each frame of a shake adds a random offset in the world's
// x-y plane; nothing moves the object back, so on a camera it is the follow
// logic that pulls it home and the jolt shows as jitter that settles when the
// timer runs out.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class ShakeObject : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<ShakeObject>& c);

  // Starts a shake now, replacing one already running (even a stronger one):
  // the new power and duration count from this call. A duration of 0 shakes
  // for one frame; a negative one not at all.
  void ShakeCamera(float shakePower, float shakeDuration);

  void on_update() override;

  float shakeTimer = 0;   // seconds left; the shake runs while this is 0 or more
  float shakeAmount = 0;  // world units: radius of the offset added each frame
};
