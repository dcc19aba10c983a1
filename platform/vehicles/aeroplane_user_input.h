#pragma once
// The aeroplane's user-input component (scene name "AeroplaneUserInput"):
// feeds the player's controls to the flight controller. Getting into the
// plane enables it, getting out or parking disables it.
//
// For now only the component and its enabled flag exist; reading the
// controls comes with the vehicles work.

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

class AeroplaneUserInput : public Component {
 public:
  static void describe(ClassBuilder<AeroplaneUserInput>&) {}
};

}  // namespace engine
