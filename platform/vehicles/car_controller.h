#pragma once
// The drivable car's physics controller (scene name "CarController").
//
// For now this class only marks a body as the drivable car: the mission and
// interface find it by type (is the active body the car? does the mission's
// car carry the controller?) and switch it on and off through its enabled
// flag. The driving model itself (engine, wheels, steering, its sounds) comes
// with the vehicles work; until then the component has no fields and does
// nothing when enabled.

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

class CarController : public Component {
 public:
  static void describe(ClassBuilder<CarController>&) {}
};

}  // namespace engine
