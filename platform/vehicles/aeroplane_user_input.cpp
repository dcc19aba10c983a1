/*
 * Each frame, moves the throttle slider by the key axis first, then passes stick and slider
 * position to the controller, so a held key counts in the same frame.
 */
#include "platform/vehicles/aeroplane_user_input.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/virtual_input.h"
#include "platform/vehicles/aeroplane_controller.h"

namespace engine {

void AeroplaneUserInput::on_update() {
  auto* plane = game_object().get_component<AeroplaneController>();
  if (!plane) return;
  const VirtualInput& input = VirtualInput::get();
  Slider* slider = throttle_slider.get();
  if (const float keys = throttle_axis.empty() ? 0.0f : input.axis(throttle_axis);
      slider && keys != 0 && std::isfinite(keys)) {
    // On a 0 to 100 slider, full keys at the default rate add 5 in 0.1 s.
    const float span = slider->max_value - slider->min_value;
    // Game time: a paused game's throttle stays where it is.
    slider->set_value(slider->value() + keys * throttle_rate * span * Time::delta_time());
  }
  plane->set_input(input.axis(horizontal_axis), input.axis(vertical_axis),
                   slider ? slider->normalized_value() : 0.0f);
}

void AeroplaneUserInput::on_disabled() {
  // The slider keeps its place, so the throttle returns to it on the next update after enabling.
  if (auto* plane = game_object().get_component<AeroplaneController>()) plane->set_input(0, 0, 0);
}

}  // namespace engine
