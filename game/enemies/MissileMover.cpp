/*
 * Launches itself at start and ends at its first contact, which arrives by one of two routes. A
 * trigger contact deals damage according to the tag of the object hit, while a solid collision
 * deals none and only treats "Boxes" specially. Both routes then show the effect and remove the
 * missile.
 */
#include "game/enemies/MissileMover.h"

#include "game/enemies/EnemyShooting.h"
#include "game/enemies/ProjectileLaunch.h"
#include "game/mission/GameManager.h"
#include "game/vehicles/CarDamage.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"

ENGINE_REGISTER_COMPONENT(MissileMover);

void MissileMover::describe(engine::ClassBuilder<MissileMover>& c) {
  c.field("Lifetime", &MissileMover::Lifetime);
  c.field("Speed", &MissileMover::Speed);
  c.field("damage", &MissileMover::damage);
  c.field("collisionEffect", &MissileMover::collisionEffect);
}

void MissileMover::on_start() {
  ProjectileLaunch::Launch(*this, Lifetime, Speed);
}

void MissileMover::burst() {
  // The effect is optional; without one the missile simply disappears.
  if (!collisionEffect) return;
  if (engine::GameObject* effect =
          engine().instantiate(collisionEffect, transform().position(), transform().rotation()))
    engine().destroy(*effect, 2);
}

void MissileMover::on_trigger_enter(engine::Collider& other) {
  engine::Log::info("A");
  engine::GameObject& hit = other.game_object();
  if (hit.compare_tag("Enemy")) {
    // A tagged object that lacks the expected component takes no damage, but the missile is still
    // used up.
    if (auto* shooter = hit.get_component<EnemyShooting>()) shooter->ReduceEnemyHealth(damage);
  } else if (hit.compare_tag("Player")) {
    // Player health is kept by the mission controller, so no component is looked up on the object
    // hit.
    if (GameManager* gm = GameManager::instance.get()) gm->ReducePlayerHealth(damage);
  } else if (hit.compare_tag("car")) {
    if (auto* car = hit.get_component<CarDamage>()) car->ReduceCarHealth(damage);
  }
  // Outside the tag tests, so contact with an untagged trigger also ends the missile.
  burst();
  engine().destroy(game_object());
}

void MissileMover::on_collision_enter(const engine::Collision& collision) {
  if (engine::GameObject* hit = collision.game_object; hit && hit->compare_tag("Boxes")) {
    if (collision.rigidbody)
      collision.rigidbody->add_force(engine::kUp * 20.0f, engine::ForceMode::Impulse);
    engine().destroy(*hit);
  }
  burst();
  engine().destroy(game_object());
}
