/*
 * Subtracts damage from a hit-point total and, on the call that first brings it to 0 or below,
 * runs the whole destruction sequence at once.
 */
#include "game/vehicles/CarDamage.h"

#include "game/mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/render/mesh_renderer.h"

ENGINE_REGISTER_COMPONENT(CarDamage);

void CarDamage::describe(engine::ClassBuilder<CarDamage>& c) {
  c.field("health", &CarDamage::health);
  c.field("blast", &CarDamage::blast);
  c.field("blast_material", &CarDamage::blast_material);
  c.state("dead", &CarDamage::dead);
  c.op("ReduceCarHealth", &CarDamage::ReduceCarHealth);
}

void CarDamage::ReduceCarHealth(float damage) {
  health -= damage;
  // The object stays for 3 seconds after its destruction and can still be hit, so `dead` keeps
  // later calls from repeating the burst and the objective check.
  if (health > 0 || dead) return;
  dead = true;
  if (blast) {
    if (engine::GameObject* burst =
            engine().instantiate(blast, transform().position(), transform().rotation()))
      engine().destroy(*burst, 2);
  }
  // The burnt body: the parts drawn by the first two children.
  for (std::size_t i = 0; i < 2; ++i)
    if (engine::GameObject* part = game_object().child(i))
      if (auto* look = part->get_component<engine::MeshRenderer>()) look->color = {0, 0, 0, 1};
  engine().destroy(game_object(), 3);
  if (GameManager* gm = GameManager::instance.get()) gm->UpdateSubObjective();
}
