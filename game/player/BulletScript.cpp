#include "game/player/BulletScript.h"

#include <algorithm>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/vehicles/CarDamage.h"
#include "platform/core/game_object.h"
#include "platform/particles/particle_system.h"

ENGINE_REGISTER_COMPONENT(BulletScript);

void BulletScript::describe(engine::ClassBuilder<BulletScript>& c) {
  c.field("damage", &BulletScript::damage);
  c.field("hitEffect", &BulletScript::hitEffect);
  c.state("part", &BulletScript::part);
  c.state("collisionEvents", &BulletScript::collisionEvents);
}

void BulletScript::on_start() {
  part = game_object().get_component<engine::ParticleSystem>();
  collisionEvents.clear();
  // Room for every particle of the system hitting one object in a step, so
  // that steady fire never grows the list.
  if (engine::ParticleSystem* system = part.get())
    collisionEvents.reserve(static_cast<std::size_t>(std::max(system->main().max_particles, 0)));
}

void BulletScript::on_particle_hit(const engine::ParticleHit& hit) {
  engine::ParticleSystem* system = part.get();
  if (!system || !hit.other) return;
  // The engine tells the object hit too; when that object carries its own
  // guns, its report names the shooter, and our system has no events for it.
  if (system->get_collision_events(*hit.other, collisionEvents) == 0) return;

  engine::GameObject& target = *hit.other;
  if (target.compare_tag("Enemy")) {
    if (auto* soldier = target.get_component<EnemyFireGrounded>())
      soldier->ReduceEnemyHealth(damage);
  } else if (target.compare_tag("car")) {
    if (auto* car = target.get_component<CarDamage>()) car->ReduceCarHealth(damage);
  }

  if (engine::GameObject* effect = hitEffect.get()) {
    effect->transform().set_position(collisionEvents.front().intersection);
    if (auto* burst = effect->get_component_in_children<engine::ParticleSystem>(true))
      burst->play();
  }
}
