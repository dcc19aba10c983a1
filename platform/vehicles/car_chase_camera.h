#pragma once
// The car's chase camera (scene name "CarChaseCamera"), carried by the main
// camera beside its smooth-follow camera; switching into the car enables it
// and disables the other, switching out does the reverse.
//
// It keeps its object `distance` behind the car along the car's heading on
// the horizontal plane and `height` above it, swinging round with the car's
// heading and rising and falling with damping, and looks at the point
// `look_height` above the car. Only the car's yaw counts: the camera does not
// roll or pitch with the body over bumps. When the car drives backwards the
// camera stays behind it rather than swinging to the front.
//
// Becoming enabled puts the camera at its place behind the car at once, so
// getting in does not sweep it across the level. It runs in the after-update
// phase with the scaled frame time (still while paused). Without a target it
// does nothing.
//
// Scene fields: "target" (the car), "distance" (6), "height" (2.5),
// "look_height" (1), "rotation_damping" (4 per second), "height_damping" (3
// per second).

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/registry.h"

namespace engine {

class CarChaseCamera : public Component {
 public:
  Ref<GameObject> target;
  float distance = 6;
  float height = 2.5f;
  float look_height = 1;
  float rotation_damping = 4;
  float height_damping = 3;

  void on_enabled() override;
  void on_late_update() override;

  static void describe(ClassBuilder<CarChaseCamera>& c) {
    c.field("target", &CarChaseCamera::target);
    c.field("distance", &CarChaseCamera::distance);
    c.field("height", &CarChaseCamera::height);
    c.field("look_height", &CarChaseCamera::look_height);
    c.field("rotation_damping", &CarChaseCamera::rotation_damping);
    c.field("height_damping", &CarChaseCamera::height_damping);
  }

 private:
  // Places the camera for heading `yaw` and height `camera_height`.
  void place(float yaw, float camera_height);
};

}  // namespace engine
