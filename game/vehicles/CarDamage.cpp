#include "game/vehicles/CarDamage.h"

ENGINE_REGISTER_COMPONENT(CarDamage);

void CarDamage::describe(engine::ClassBuilder<CarDamage>& c) {
  c.field("health", &CarDamage::health);
  c.op("ReduceCarHealth", &CarDamage::ReduceCarHealth);
}

void CarDamage::ReduceCarHealth(float damage) {
  health -= damage;
}
