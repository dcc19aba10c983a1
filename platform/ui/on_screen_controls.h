#pragma once
// On-screen controls that feed the virtual input (virtual_input.h).
//
// `Joystick`: a stick that sets two named axes from where the finger is,
// relative to the stick's centre: -1..1 on each axis at `movementRange`
// reference pixels away and beyond; both axes return to 0 when the finger
// is lifted or the stick is hidden. Its first child, if it has a rect
// transform, is the knob and follows the finger within the range.
//
// A finger within `deadZone` of the centre (a share of the range) reads 0 on
// both axes: a thumb never lands exactly on the centre, and where the screen
// is scaled (a browser's page pixels) even one that does reads a hair off it.
// Read as a push, that hair is a direction, and a body steered by the stick
// turns to it at its full turning speed before the thumb has pushed anywhere.
//
// Fingers hand over: a second finger put on a held stick waits, and takes
// the stick when the first lifts; a stick hidden under a held finger (the
// player's body switched, its panel with it) gives the finger to a stick
// shown at that place, at once or as soon as one is shown, so a thumb held
// on the soldier's stick drives the car after boarding without lifting.
//
// `VirtualButton`: holds the named virtual button while a pointer that went
// down on it stays down; lifting the pointer, hiding or disabling the button
// releases it. Put an Image on each so that they catch the pointer.

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class Joystick : public Component, public PointerHandler, public DragHandler {
 public:
  enum class Axes { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };
  float movement_range = 100;  // reference pixels
  float dead_zone = 0.05f;     // share of the range that still reads 0
  Axes axes_to_use = Axes::Both;
  std::string horizontal_axis_name = "Horizontal";
  std::string vertical_axis_name = "Vertical";

  Vec2 value() const { return value_; }

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
  void on_enabled() override;
  void on_disabled() override;
  // Takes a finger that is down at `position` (handed over from another).
  void adopt(int pointer_id, const Vec2& position);
  // Whether a finger at `position` lies on this stick (its base, grown by
  // the knob's range, where a finger pushing it to the full may be).
  bool reaches(const Vec2& position) const;

  static void describe(ClassBuilder<Joystick>& c) {
    c.field("movementRange", &Joystick::movement_range);
    c.field("deadZone", &Joystick::dead_zone);
    c.field("axesToUse", &Joystick::axes_to_use);
    c.field("horizontalAxisName", &Joystick::horizontal_axis_name);
    c.field("verticalAxisName", &Joystick::vertical_axis_name);
  }

 private:
  void move_to(const Vec2& screen_point);
  void set_value(const Vec2& v);
  std::uint64_t source() const {
    return handle().index | (std::uint64_t{handle().generation} << 32);
  }

  Vec2 value_{0};
  int pointer_ = 0;
  bool held_ = false;
  int waiting_ = -1;  // a second finger down on the stick, or -1
};

class VirtualButton : public Component, public PointerHandler {
 public:
  std::string button_name;

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_disabled() override;

  static void describe(ClassBuilder<VirtualButton>& c) {
    c.field("buttonName", &VirtualButton::button_name);
  }

 private:
  std::uint64_t source() const {
    return handle().index | (std::uint64_t{handle().generation} << 32);
  }
  int pointers_down_ = 0;
};

}  // namespace engine
