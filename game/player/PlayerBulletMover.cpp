/*
 * Launches the bullet on start and ends it on contact. Trigger entry is the only path that deals
 * damage, choosing the receiving component by the tag of the object entered; a solid collision
 * just removes the bullet.
 */
#include "game/player/PlayerBulletMover.h"

#include "game/enemies/EnemyShooting.h"
#include "game/vehicles/CarDamage.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

ENGINE_REGISTER_COMPONENT(PlayerBulletMover);

void PlayerBulletMover::describe(engine::ClassBuilder<PlayerBulletMover>& c) {
  c.field("Lifetime", &PlayerBulletMover::Lifetime);
  c.field("Speed", &PlayerBulletMover::Speed);
  c.field("damage", &PlayerBulletMover::damage);
}

void PlayerBulletMover::on_start() {
  // Scheduled before the launch, so a bullet that touches nothing is still cleaned up.
  engine().destroy(game_object(), static_cast<float>(Lifetime));
  // Without a rigid body there is no impulse, and the bullet stays where it was made until
  // something removes it.
  if (auto* body = game_object().get_component<engine::RigidBody>())
    body->add_force(transform().forward() * Speed, engine::ForceMode::Impulse);
}

void PlayerBulletMover::on_trigger_enter(engine::Collider& other) {
  // Removal waits for the end of the frame; a bullet that crossed two
  // targets in one step has already spent itself on the first.
  if (game_object().removal_pending()) return;
  engine::GameObject& hit = other.game_object();
  if (hit.compare_tag("Enemy")) {
    if (auto* shooter = hit.get_component<EnemyShooting>()) shooter->ReduceEnemyHealth(damage);
  } else if (hit.compare_tag("car")) {
    if (auto* car = hit.get_component<CarDamage>()) car->ReduceCarHealth(damage);
  }
  // Reached whatever the tag, so scenery with a trigger collider also uses up the bullet.
  engine().destroy(game_object());
}

// Even an object tagged "Enemy" or "car" takes no damage from this kind of contact.
void PlayerBulletMover::on_collision_enter(const engine::Collision&) {
  engine().destroy(game_object());
}
