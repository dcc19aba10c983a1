#pragma once
// Aiming by dragging a finger across the touch surface: horizontal movement
// turns `objectToRotateH` about the vertical axis, vertical movement tilts
// `objectToRotateV` up and down within [minOrbitY, maxOrbitY] (dragging up
// tilts up). Angles are in degrees, the drag in screen pixels.
//
// Binding: put TouchAim on the surface's own object, or list its object in
// the surface's "onDrag" (platform/ui/drag_surface.h); every drag event of
// the surface then reaches OnDrag.
//
// Starting aims the application at 60 frames per second.

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/ui/pointer_event.h"

class TouchAim : public engine::Component, public engine::DragHandler {
 public:
  static void describe(engine::ClassBuilder<TouchAim>& c);

  void on_start() override;
  void on_drag(const engine::PointerEvent& data) override { OnDrag(data); }

  // One drag event: `data.delta` is the movement in pixels since the last one.
  void OnDrag(const engine::PointerEvent& data);

  engine::Ref<engine::GameObject> objectToRotateH;  // turned about the vertical (yaw)
  engine::Ref<engine::GameObject> objectToRotateV;  // tilted up and down (pitch)

 private:
  float orbitX = 0;  // current yaw, degrees; read from the scene at start
  float orbitY = 0;  // current pitch, degrees, positive tilts down; read at start

 public:
  float minOrbitY = -20;    // highest upward tilt, degrees
  float maxOrbitY = 80;     // lowest downward tilt, degrees
  float orbitXSpeed = 10;   // kept for scene files; the drag uses `smoothing`
  float orbitYSpeed = 10;   // kept for scene files; the drag uses `smoothing`
  float smoothing = 0.02f;  // degrees per pixel of drag, both axes

 private:
  engine::Vec3 orbitPosition{0};                              // kept for scene tools
  engine::Quat orbitRotationH = engine::identity_rotation();  // last yaw applied
  engine::Vec3 orbitRotationV{0};  // last Euler angles given to objectToRotateV
};
