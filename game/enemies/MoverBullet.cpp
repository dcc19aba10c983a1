/*
 * Runs an enemy bullet from launch to first contact: the start hook leaves the timed removal and
 * the impulse to ProjectileLaunch, and either contact hook asks for an earlier removal.
 */
#include "game/enemies/MoverBullet.h"

#include "game/enemies/ProjectileLaunch.h"
#include "game/mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"

ENGINE_REGISTER_COMPONENT(MoverBullet);

void MoverBullet::describe(engine::ClassBuilder<MoverBullet>& c) {
  c.field("Lifetime", &MoverBullet::Lifetime);
  c.field("Speed", &MoverBullet::Speed);
  c.field("damage", &MoverBullet::damage);
}

void MoverBullet::on_start() {
  ProjectileLaunch::Launch(*this, Lifetime, Speed);
}

void MoverBullet::on_trigger_enter(engine::Collider& other) {
  // The object goes only at the end of the frame, so the tag test and the damage below still run
  // on a live bullet.
  engine().destroy(game_object());
  if (other.game_object().compare_tag("Player"))
    if (GameManager* gm = GameManager::instance.get()) gm->ReducePlayerHealth(damage);
}

void MoverBullet::on_collision_enter(const engine::Collision& collision) {
  if (engine::GameObject* hit = collision.game_object; hit && hit->compare_tag("Boxes"))
    if (collision.rigidbody)
      collision.rigidbody->add_force(engine::kUp * 0.0005f, engine::ForceMode::Impulse);
  engine().destroy(game_object());
}
