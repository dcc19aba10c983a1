#pragma once
// A ready-made follow camera (scene name "SmoothFollow"): keeps its object
// `distance` behind its target on the horizontal plane and `height` above
// it, turning around the target's yaw and rising or falling with it with
// damping, and always looking at the target.
//
// Scene fields (all may also be set at run time): "target" (object),
// "distance" (10), "height" (5), "rotation_damping" (3, per second: how fast
// the camera swings round to the target's heading), "height_damping" (2, per
// second: how fast it follows height changes).
//
// It runs in the after-update phase, once everything that moves the target
// in the frame (per-frame callbacks, routines, animation) has run, with the
// scaled frame time: it stands still while the game is paused. Without a
// target it does nothing.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/registry.h"

namespace engine {

class SmoothFollow : public Component {
 public:
  Ref<GameObject> target;
  float distance = 10;
  float height = 5;
  float rotation_damping = 3;
  float height_damping = 2;

  void on_late_update() override;

  static void describe(ClassBuilder<SmoothFollow>& c) {
    c.field("target", &SmoothFollow::target);
    c.field("distance", &SmoothFollow::distance);
    c.field("height", &SmoothFollow::height);
    c.field("rotation_damping", &SmoothFollow::rotation_damping);
    c.field("height_damping", &SmoothFollow::height_damping);
  }
};

}  // namespace engine
