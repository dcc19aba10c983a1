#pragma once
// Reads the walking stick and drives ThirdPersonCharacter.
//
// Only the component itself exists so far: the mission controller finds it on
// a body and switches it off when the player dies. Its fields and behaviour
// are not built yet.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class ThirdPersonUserControl : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<ThirdPersonUserControl>&) {}
};
