#pragma once
// The aeroplane's flight controller (scene name "AeroplaneController").
//
// For now this class marks a body as the plane: the mission finds it by type
// (is the player flying?) and disables it to stop the plane. The flight model
// comes with the vehicles work; until then the component has no fields and
// does nothing when enabled.

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

class AeroplaneController : public Component {
 public:
  static void describe(ClassBuilder<AeroplaneController>&) {}
};

}  // namespace engine
