/*
 * Gives a projectile its limited life and its push; the removal stands outside the body check, so
 * a projectile without one still expires.
 */
#include "game/enemies/ProjectileLaunch.h"

#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"

void ProjectileLaunch::Launch(engine::Component& projectile, int lifetime, float speed) {
  projectile.engine().destroy(projectile.game_object(), static_cast<float>(lifetime));
  if (auto* body = projectile.game_object().get_component<engine::RigidBody>())
    body->add_force(projectile.transform().forward() * speed, engine::ForceMode::Impulse);
}
