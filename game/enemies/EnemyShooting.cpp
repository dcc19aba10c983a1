#include "game/enemies/EnemyShooting.h"

ENGINE_REGISTER_COMPONENT(EnemyShooting);

void EnemyShooting::describe(engine::ClassBuilder<EnemyShooting>& c) {
  c.field("enemyHealth", &EnemyShooting::enemyHealth);
  c.op("ReduceEnemyHealth", &EnemyShooting::ReduceEnemyHealth);
}

void EnemyShooting::ReduceEnemyHealth(float damage) {
  enemyHealth -= damage;
}
