#pragma once
// A damped follow camera: keeps `height` above its target and `distance`
// behind it (or in front of it), both along the target's own axes, so it
// rolls and pitches with the target; turns to look at the target; and never
// lets a solid thing on the default layer stand between them, nor sinks
// closer than `groundClearance` to the ground under it (a plane pulled up
// on the runway would put it at ground level, looking up through the
// ground). Runs on fixed
// steps, so it stands still while the game is paused.
//
// The target's CamStats record, read once at start, replaces `distance`,
// `height` and `damping` (from its heightDamping); `rotationDamping` keeps the
// camera's own value. A target without a record keeps the camera's values.
// Disabling the component stops the following at once.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class CamStats;

class CameraSmoothFollow : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<CameraSmoothFollow>& c);

  void on_start() override;
  void on_fixed_update() override;

  engine::Ref<engine::GameObject> target;  // required; without one the camera stays put
  float distance = 3;                      // world units along the target's forward axis
  float height = 3;                        // world units along the target's up axis
  float damping = 5;                       // per second: how fast the position closes in
  bool smoothRotation = true;              // turn smoothly (true) or face the target at once
  bool followBehind = true;                // behind the target (true) or in front of it
  float rotationDamping = 10;              // per second: how fast the rotation closes in
  float groundClearance = 1.5f;            // metres kept above the default layer under it

 private:
  engine::Ref<CamStats> followStats;  // the target's record, found at start
};
