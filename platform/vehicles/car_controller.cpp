#include "platform/vehicles/car_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/rigid_body.h"

namespace engine {

namespace {

// Input this close to 0 counts as none (a stick at rest drifts a little).
constexpr float kNoInput = 0.01f;

float control(float v) {
  return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

bool CarController::has_driver() const {
  if (!control_panel.handle()) return true;
  const GameObject* panel = control_panel.get();
  return panel && panel->active_in_hierarchy();
}

bool CarController::attach() {
  RigidBody* body = game_object().get_component<RigidBody>();
  if (!body) return false;
  std::vector<WheelSettings> wheels(4);
  for (int i = 0; i < 4; ++i) {
    WheelSettings& w = wheels[i];
    const float side = (i % 2 == 0 ? -0.5f : 0.5f) * track_width;
    w.mount = Vec3(side, mount_height, i < 2 ? front_axle : rear_axle);
    w.radius = wheel_radius;
    w.rest_length = suspension_rest_length;
    w.travel = suspension_travel;
    w.stiffness = suspension_stiffness;
    w.damping_compression = damping_compression;
    w.damping_relaxation = damping_relaxation;
    w.friction = tyre_friction;
    w.roll_influence = roll_influence;
    w.steered = i < 2;
  }
  vehicle_.attach(*body, wheels);
  vehicle_.set_anti_roll(anti_roll);
  return true;
}

void CarController::on_enabled() {
  speed_ = 0;
  steer_angle_ = 0;
  attach();
}

void CarController::on_disabled() {
  vehicle_.detach();
  if (AudioSource* s = engine_source.get(); s && s->is_playing()) s->stop();
}

void CarController::on_fixed_update() {
  if (!vehicle_.attached() && !attach()) return;
  RigidBody* body = game_object().get_component<RigidBody>();
  if (!body) {
    vehicle_.detach();
    return;
  }
  drive(*body, engine().clock().fixed_delta_time());
}

void CarController::drive(RigidBody& body, float dt) {
  const bool driver = has_driver();
  const VirtualInput& input = VirtualInput::get();
  const float steer_in = driver ? control(input.axis(steering_axis)) : 0.0f;
  const float throttle = driver ? control(input.axis(throttle_axis)) : 0.0f;
  const bool handbrake = driver && input.button(handbrake_button);
  if ((std::abs(throttle) > kNoInput || std::abs(steer_in) > kNoInput || handbrake) &&
      body.is_sleeping())
    body.wake_up();

  speed_ = glm::dot(body.velocity(), transform().forward());

  // The wheels turn less at speed, so that a full stick at top speed is a
  // wide curve rather than a spin.
  const float speed_share = top_speed > 0 ? clamp01(std::abs(speed_) / top_speed) : 1.0f;
  const float max_angle = lerp(max_steer_angle, top_speed_steer_angle, speed_share);
  steer_angle_ = move_towards(steer_angle_, steer_in * max_angle, steer_speed * dt);

  // Accelerations wanted from the engine (signed, along the heading) and
  // from the brakes of all four wheels.
  float push = 0;
  float brake = 0;
  if (!driver) {
    brake = brake_deceleration;
  } else if (throttle > kNoInput) {
    if (speed_ < -reverse_switch_speed)
      brake = brake_deceleration * throttle;
    else if (speed_ < top_speed)
      push = acceleration * throttle;
  } else if (throttle < -kNoInput) {
    if (speed_ > reverse_switch_speed)
      brake = brake_deceleration * -throttle;
    else if (speed_ > -reverse_speed)
      push = acceleration * throttle;
  } else {
    brake = coast_deceleration;
  }
  if (handbrake) push = 0;

  const float mass = body.mass();
  const int driven = all_wheel_drive ? 4 : 2;
  const float steer = glm::radians(steer_angle_);
  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    vehicle_.set_steering(i, front ? steer : 0.0f);
    const bool drives = all_wheel_drive || !front;
    vehicle_.set_engine_force(i, drives ? mass * push / driven : 0.0f);
    float hold = mass * std::max(brake, 0.0f) / 4;
    if (handbrake && !front) hold += mass * std::max(handbrake_deceleration, 0.0f) / 2;
    vehicle_.set_brake(i, hold);
  }
}

void CarController::on_update() {
  // Engine sound: running while driven, higher as the car goes faster.
  if (AudioSource* s = engine_source.get()) {
    const bool driver = has_driver();
    if (driver && !s->is_playing())
      s->play();
    else if (!driver && s->is_playing())
      s->stop();
    const float share = top_speed > 0 ? std::abs(speed_) / top_speed : 0.0f;
    s->set_pitch(idle_pitch + (top_pitch - idle_pitch) * std::min(share, 1.5f));
  }

  lean_body(engine().clock().delta_time());

  // Wheel models follow the simulated wheels.
  const int n = std::min(static_cast<int>(wheel_models.size()), vehicle_.wheel_count());
  if (n == 0 || !vehicle_.stepped()) return;
  const Quat body_rotation = transform().rotation();
  for (int i = 0; i < n; ++i) {
    GameObject* model = wheel_models[i].get();
    if (!model) continue;
    const WheelState& w = vehicle_.wheel(i);
    const float steer = i < 2 ? steer_angle_ : 0.0f;
    model->transform().set_position_and_rotation(
        w.center, body_rotation * quat_from_euler(Vec3(glm::degrees(w.spin), steer, 0)));
  }
}

void CarController::lean_body(float dt) {
  GameObject* shell = body_model.get();
  if (!shell || dt <= 0) return;
  if (!body_rest_taken_) {
    body_rest_ = shell->transform().local_rotation();
    body_rest_taken_ = true;
  }
  constexpr float kG = 9.81f;
  const RigidBody* body = game_object().get_component<RigidBody>();
  // Sideways: speed x turn rate, to the right when turning right; the shell
  // rolls out of the turn. Lengthwise: the change of speed; the nose rises
  // as the car speeds up and dips as it brakes.
  const float yaw_rate = body ? body->angular_velocity().y : 0.0f;
  const float sideways = speed_ * yaw_rate;
  const float lengthwise = (speed_ - last_speed_) / dt;
  last_speed_ = speed_;
  const float roll = std::clamp(body_roll_per_g * sideways / kG, -body_max_lean, body_max_lean);
  const float pitch =
      std::clamp(-body_pitch_per_g * lengthwise / kG, -body_max_lean, body_max_lean);
  // The springs take a moment to settle: follow within about a fifth of a
  // second.
  const float share = std::min(1.0f, dt * 5);
  body_lean_ += (Vec3(pitch, 0, roll) - body_lean_) * share;
  shell->transform().set_local_rotation(body_rest_ * quat_from_euler(body_lean_));
}

}  // namespace engine
