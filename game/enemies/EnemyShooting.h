#pragma once
// The stationary shooter: for now only its hit points and the damage operation that the
// player's projectiles call by component type. Its behaviour (facing, firing,
// death) is filled in with the enemies and target cars.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class EnemyShooting : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<EnemyShooting>& c);

  // Applies damage; health may go below 0.
  void ReduceEnemyHealth(float damage);

  float enemyHealth = 20;
};
