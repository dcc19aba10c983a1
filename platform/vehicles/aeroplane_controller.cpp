/*
 * Holds the pilot's input and, each fixed step, moves engine power towards the throttle, records
 * the speed, then slows and redirects the body's velocity if it flies. Power is updated before the
 * early returns, so it follows the throttle even without a body.
 */
#include "platform/vehicles/aeroplane_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/rigid_body.h"

namespace engine {

void AeroplaneController::set_input(float horizontal, float vertical, float throttle) {
  // std::clamp lets NaN through, so values that are not finite become 0 first.
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  horizontal_ = std::clamp(finite(horizontal), -1.0f, 1.0f);
  vertical_ = std::clamp(finite(vertical), -1.0f, 1.0f);
  throttle_ = std::clamp(finite(throttle), 0.0f, 1.0f);
}

bool AeroplaneController::flies(const RigidBody* body) {
  return body && body->is_live() && !body->is_kinematic() && !body->use_gravity();
}

bool AeroplaneController::flying() const {
  return is_live() && flies(game_object().get_component<RigidBody>());
}

void AeroplaneController::on_enabled() {
  const RigidBody* body = game_object().get_component<RigidBody>();
  air_speed_ = body && body->is_live() ? glm::length(body->velocity()) : 0.0f;
}

void AeroplaneController::on_fixed_update() {
  const float dt = engine().clock().fixed_delta_time();
  engine_power_ = move_towards(engine_power_, throttle_, throttle_change_speed * dt);
  RigidBody* body = game_object().get_component<RigidBody>();
  if (!body || !body->is_live()) {
    air_speed_ = 0;
    return;
  }
  Vec3 v = body->velocity();
  air_speed_ = glm::length(v);
  if (!flies(body) || body->is_sleeping()) return;

  if (air_speed_ > 0) {
    // Capped at the present speed, so a long step stops the plane instead of reversing it. At 50
    // m/s the default takes 7.5 m/s², or 0.15 m/s in a 0.02 s step.
    const float slowed =
        std::min(std::max(drag_coefficient, 0.0f) * air_speed_ * air_speed_ * dt, air_speed_);
    const float speed = air_speed_ - slowed;
    Vec3 direction = v / air_speed_;
    // Only a plane moving roughly nose first follows its nose; one pushed
    // backwards or sideways by a knock just slows down.
    const Vec3 nose = transform().forward();
    if (glm::dot(direction, nose) > 0)
      direction = normalized(glm::mix(direction, nose, clamp01(aerodynamic_effect * dt)));
    v = direction * speed;
    body->set_velocity(v);
  }
  // The exponential factor is never negative, so damping cannot flip the spin however long the
  // step.
  if (angular_damping > 0)
    body->set_angular_velocity(body->angular_velocity() * std::exp(-angular_damping * dt));
}

}  // namespace engine
