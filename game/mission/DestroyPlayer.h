#pragma once
// A hazard: a body tagged "Player" that collides with it takes damage 1000,
// more than any health the player can have.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class DestroyPlayer : public engine::Component {
 public:
  void on_collision_enter(const engine::Collision& collision) override;

  static void describe(engine::ClassBuilder<DestroyPlayer>&) {}
};
