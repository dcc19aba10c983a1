#pragma once
// The aeroplane's user-input component (scene name "AeroplaneUserInput"):
// feeds the pilot's controls to the flight controller on its own object
// every frame: the plane's stick axes ("Horizontal" and "Vertical" unless
// the scene names others) and the throttle slider's position (0 at its
// minimum, 1 at its maximum; no slider reads as 0).
//
// The throttle axis (keys on the desktop, "Throttle" unless the scene names
// another) moves the slider while it is held: full deflection opens or
// closes it by `throttle_rate` of its range per second of game time, so the
// keys and the on-screen lever show and set one throttle.
//
// Getting into the plane enables it; getting out or parking disables it,
// which lets go of the stick and closes the throttle, so the engine winds
// down. Without a flight controller on its object it does nothing.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/registry.h"
#include "platform/ui/slider.h"

namespace engine {

class AeroplaneUserInput : public Component {
 public:
  std::string horizontal_axis = "Horizontal";
  std::string vertical_axis = "Vertical";
  Ref<Slider> throttle_slider;
  std::string throttle_axis = "Throttle";
  float throttle_rate = 0.5f;  // share of the slider's range per second

  void on_update() override;
  void on_disabled() override;

  static void describe(ClassBuilder<AeroplaneUserInput>& c) {
    c.field("horizontal_axis", &AeroplaneUserInput::horizontal_axis);
    c.field("vertical_axis", &AeroplaneUserInput::vertical_axis);
    c.field("throttle_slider", &AeroplaneUserInput::throttle_slider);
    c.field("throttle_axis", &AeroplaneUserInput::throttle_axis);
    c.field("throttle_rate", &AeroplaneUserInput::throttle_rate);
  }
};

}  // namespace engine
