#pragma once
// A target car's hit points. The player's bullets and missiles call
// ReduceCarHealth on objects tagged "car". The first time health reaches 0
// the car bursts (a copy of `blast`, gone after 2 s), the body parts on its
// children 0 and 1 turn black, the car is removed 3 s later and the mission
// controller is asked to re-check the objective, once.

#include <string>

#include "platform/core/component.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

class CarDamage : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<CarDamage>& c);

  // Applies damage; health may go below 0.
  void ReduceCarHealth(float damage);

  float health = 20;
  engine::Prefab blast;        // the burst shown when the car is destroyed
  std::string blast_material;  // name of the burnt look; carried for the artists

 private:
  bool dead = false;
};
