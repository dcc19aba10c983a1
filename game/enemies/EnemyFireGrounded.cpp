#include "game/enemies/EnemyFireGrounded.h"

ENGINE_REGISTER_COMPONENT(EnemyFireGrounded);

void EnemyFireGrounded::describe(engine::ClassBuilder<EnemyFireGrounded>& c) {
  c.field("enemyHealth", &EnemyFireGrounded::enemyHealth);
  c.op("ReduceEnemyHealth", &EnemyFireGrounded::ReduceEnemyHealth);
}

void EnemyFireGrounded::ReduceEnemyHealth(float damage) {
  enemyHealth -= damage;
}
