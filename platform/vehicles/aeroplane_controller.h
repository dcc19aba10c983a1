#pragma once
// The aeroplane's flight controller (scene name "AeroplaneController"): what
// the air does to the plane's body, and the flight state the plane's sounds
// and instruments read.
//
// Who moves what: the plane's own flight step turns the plane (yaw, pitch and
// roll from the stick, written to its pose) and pushes it forward by the
// throttle. This controller never turns the body nor pushes it forward, so
// the two never pull against each other. It adds, each fixed step:
//  - air drag against the motion, `drag_coefficient` × speed² (per metre),
//    which gives the plane a top speed for each throttle setting;
//  - the path following the nose: the velocity swings towards the plane's
//    forward axis by the share `aerodynamic_effect` × step of the way (speed
//    kept), so a turned plane flies where it points instead of sliding;
//  - damping of spin left by knocks, `angular_damping` per second.
// It acts only while the body flies: a Rigidbody on its own object that is
// dynamic and kept free of gravity (as the plane is in the air). A frozen
// (kinematic) plane and a body under gravity (the walking robot the plane
// turns into) are left alone.
//
// The engine's power follows the throttle at `throttle_change_speed` per
// second, whether or not the plane flies.
//
// The mission finds the plane by this type and disables it to stop it.

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

class RigidBody;

class AeroplaneController : public Component {
 public:
  float drag_coefficient = 0.003f;
  float aerodynamic_effect = 1.0f;
  float angular_damping = 5;
  float throttle_change_speed = 0.5f;

  // The pilot's controls, fed by the user-input component: sideways and
  // vertical stick (-1..1) and the throttle (0..1). Values outside are
  // clamped.
  void set_input(float horizontal, float vertical, float throttle);
  float horizontal_input() const { return horizontal_; }
  float vertical_input() const { return vertical_; }
  float throttle() const { return throttle_; }
  // 0..1, following the throttle.
  float engine_power() const { return engine_power_; }
  // Metres per second after the last step, 0 without a body.
  float air_speed() const { return air_speed_; }
  // The body is in the air in the sense above.
  bool flying() const;

  void on_enabled() override;
  void on_fixed_update() override;

  static void describe(ClassBuilder<AeroplaneController>& c) {
    c.field("drag_coefficient", &AeroplaneController::drag_coefficient);
    c.field("aerodynamic_effect", &AeroplaneController::aerodynamic_effect);
    c.field("angular_damping", &AeroplaneController::angular_damping);
    c.field("throttle_change_speed", &AeroplaneController::throttle_change_speed);
    c.state("horizontal", &AeroplaneController::horizontal_);
    c.state("vertical", &AeroplaneController::vertical_);
    c.state("throttle", &AeroplaneController::throttle_);
    c.state("engine_power", &AeroplaneController::engine_power_);
    c.state("air_speed", &AeroplaneController::air_speed_);
  }

 private:
  static bool flies(const RigidBody* body);

  float horizontal_ = 0;
  float vertical_ = 0;
  float throttle_ = 0;
  float engine_power_ = 0;
  float air_speed_ = 0;
};

}  // namespace engine
