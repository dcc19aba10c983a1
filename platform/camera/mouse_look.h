#pragma once
// Turns a camera from mouse movement or drags: sideways movement turns about
// the vertical axis (yaw), up and down movement tilts (pitch), kept between
// `minimumY` and `maximumY` degrees (negative is up, as everywhere: a
// positive pitch tilts the view down; moving the mouse up tilts up).
//
// The yaw goes to `characterBody` when one is set (the body turns, the camera
// on it only tilts) and otherwise, with the pitch, to this object. Movement
// comes from the virtual-input axes named by `axisX` / `axisY` (the mouse's
// movement this frame, times the sensitivity, in degrees), and from drag
// events when a drag surface sends its drags here (pixels times
// `dragSensitivity`). The rotation is only touched while there is movement,
// so other code may place the camera between movements (the aiming anchor).
// With `smoothing`, movement is eased in over a few frames (`smoothTime`,
// higher is quicker) without changing how far it turns in all.
// Disabled, it does nothing; the player's controller enables it for aiming.
//
// On the desktop the window captures the pointer (relative mouse) while
// `wants_pointer()` holds: a live MouseLook reading mouse axes on the main
// camera, with the game running at its normal pace (not paused, no dialog
// slowing it). Otherwise the pointer is free for the buttons and panels.

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class MouseLook : public Component, public DragHandler {
 public:
  enum class Axes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };
  Axes axes = Axes::MouseXAndY;
  float sensitivity_x = 15;  // degrees per axis unit
  float sensitivity_y = 15;
  float drag_sensitivity = 0.2f;  // degrees per pixel
  float minimum_y = -60;          // degrees
  float maximum_y = 60;
  bool smoothing = false;
  float smooth_time = 10;
  Ref<GameObject> character_body;
  std::string axis_x = "Mouse X";
  std::string axis_y = "Mouse Y";

  // Adds movement in degrees (yaw, pitch up) to this frame's turn.
  void add_turn(const Vec2& degrees) { pending_ += degrees; }

  void on_update() override;
  void on_disabled() override;

  // Whether the player aims with the mouse now (see above).
  static bool wants_pointer(Engine& engine);
  void on_drag(const PointerEvent& e) override;

  static void describe(ClassBuilder<MouseLook>& c) {
    c.field("axes", &MouseLook::axes);
    c.field("sensitivityX", &MouseLook::sensitivity_x);
    c.field("sensitivityY", &MouseLook::sensitivity_y);
    c.field("dragSensitivity", &MouseLook::drag_sensitivity);
    c.field("minimumY", &MouseLook::minimum_y);
    c.field("maximumY", &MouseLook::maximum_y);
    c.field("smoothing", &MouseLook::smoothing);
    c.field("smoothTime", &MouseLook::smooth_time);
    c.field("characterBody", &MouseLook::character_body);
    c.field("axisX", &MouseLook::axis_x);
    c.field("axisY", &MouseLook::axis_y);
  }

 private:
  Vec2 pending_{0};
  Vec2 smoothed_{0};
  Vec2 owed_{0};  // movement not yet applied while smoothing
};

}  // namespace engine
