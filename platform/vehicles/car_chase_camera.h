#pragma once
// The car's chase camera (scene name "CarChaseCamera"), carried by the main
// camera beside its smooth-follow camera; switching into the car enables it
// and disables the other, switching out does the reverse.
//
// For now only the component and its enabled flag exist; how it chases the
// car comes with the vehicles work, and until then enabling it moves nothing.

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

class CarChaseCamera : public Component {
 public:
  static void describe(ClassBuilder<CarChaseCamera>&) {}
};

}  // namespace engine
