#pragma once
// The drivable car's physics controller (scene name "CarController"): four
// wheels on springs under the car's rigid body (a WheelVehicle), driven from
// the car control panel's virtual input.
//
// Controls: the throttle axis forward drives (up to `top_speed`), held back
// brakes while the car rolls forward and then drives it backwards (up to
// `reverse_speed`); the same the other way round. The steering axis turns
// the front wheels, less at speed. The handbrake button locks the rear
// wheels and cuts the engine. Axis values are clamped to -1..1.
//
// The car reads its controls only while `control_panel` is shown (or always,
// without one). Without a driver it holds itself with full brakes, so a car
// that was left stays where it stopped, on slopes too; its engine sound
// plays only while it has a driver, its pitch following the speed.
//
// It needs a Rigidbody on its own object and solid colliders for the chassis
// (standing clear of the ground by the wheels' reach); without a body it
// does nothing. Wheels: 0 front left, 1 front right, 2 rear left, 3 rear
// right, mounted at (±track_width/2, mount_height, front_axle or rear_axle)
// in the car's local space. Wheel models listed in `wheel_models` (in that
// order) are placed, rolled and steered with the wheels every frame, and
// `body_model` (the car's shell, a child of the car) leans on its springs:
// outwards in a turn and back or forwards as the car speeds up or brakes, by
// `body_roll_per_g` and `body_pitch_per_g` degrees for each g of sideways
// and lengthwise acceleration, at most `body_max_lean` degrees.
//
// The mission and the interface find the drivable car by this type (is the
// active body the car?).
//
// Units: metres, seconds, degrees; accelerations in metres per second
// squared whatever the car's mass. The wheel values are read when the
// controller becomes live.

#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/registry.h"
#include "platform/physics/wheel_vehicle.h"

namespace engine {

class RigidBody;

class CarController : public Component {
 public:
  // Controls.
  Ref<GameObject> control_panel;
  std::string steering_axis = "Horizontal";
  std::string throttle_axis = "Vertical";
  std::string handbrake_button = "Handbrake";
  // Engine and brakes.
  float top_speed = 20;               // m/s forwards
  float reverse_speed = 6;            // m/s backwards
  float acceleration = 6;             // m/s², full throttle, on the flat
  bool all_wheel_drive = false;       // else the rear wheels drive
  float brake_deceleration = 10;      // m/s², throttle held against the motion
  float handbrake_deceleration = 8;   // m/s², rear wheels only
  float coast_deceleration = 0.5f;    // m/s², rolling resistance without throttle
  float reverse_switch_speed = 0.5f;  // m/s: slower than this, braking turns into driving
  // Steering.
  float max_steer_angle = 32;        // degrees, standing
  float top_speed_steer_angle = 12;  // degrees, at top speed
  float steer_speed = 120;           // degrees per second the wheels turn
  // Wheels and suspension.
  float front_axle = 1.3f;
  float rear_axle = -1.3f;
  float track_width = 1.6f;
  float mount_height = -0.2f;
  float wheel_radius = 0.35f;
  float suspension_rest_length = 0.4f;
  float suspension_travel = 0.25f;
  float suspension_stiffness = 30;  // N/m per kg of car
  float damping_compression = 2.5f;
  float damping_relaxation = 4;
  float tyre_friction = 1.2f;
  float roll_influence = 0.1f;
  float anti_roll = 15;  // per kg, see WheelVehicle::set_anti_roll
  std::vector<Ref<GameObject>> wheel_models;
  Ref<GameObject> body_model;
  float body_roll_per_g = 5;   // degrees
  float body_pitch_per_g = 3;  // degrees
  float body_max_lean = 6;     // degrees
  // Engine sound.
  Ref<AudioSource> engine_source;
  float idle_pitch = 0.8f;
  float top_pitch = 1.8f;  // at top speed

  // Speed along the car's heading after the last step (negative backwards).
  float forward_speed() const { return speed_; }
  // Current steering angle of the front wheels, degrees (positive right).
  float steer_angle() const { return steer_angle_; }
  bool has_driver() const;
  const WheelVehicle& vehicle() const { return vehicle_; }

  void on_enabled() override;
  void on_disabled() override;
  void on_fixed_update() override;
  void on_update() override;

  static void describe(ClassBuilder<CarController>& c) {
    c.field("control_panel", &CarController::control_panel);
    c.field("steering_axis", &CarController::steering_axis);
    c.field("throttle_axis", &CarController::throttle_axis);
    c.field("handbrake_button", &CarController::handbrake_button);
    c.field("top_speed", &CarController::top_speed);
    c.field("reverse_speed", &CarController::reverse_speed);
    c.field("acceleration", &CarController::acceleration);
    c.field("all_wheel_drive", &CarController::all_wheel_drive);
    c.field("brake_deceleration", &CarController::brake_deceleration);
    c.field("handbrake_deceleration", &CarController::handbrake_deceleration);
    c.field("coast_deceleration", &CarController::coast_deceleration);
    c.field("reverse_switch_speed", &CarController::reverse_switch_speed);
    c.field("max_steer_angle", &CarController::max_steer_angle);
    c.field("top_speed_steer_angle", &CarController::top_speed_steer_angle);
    c.field("steer_speed", &CarController::steer_speed);
    c.field("front_axle", &CarController::front_axle);
    c.field("rear_axle", &CarController::rear_axle);
    c.field("track_width", &CarController::track_width);
    c.field("mount_height", &CarController::mount_height);
    c.field("wheel_radius", &CarController::wheel_radius);
    c.field("suspension_rest_length", &CarController::suspension_rest_length);
    c.field("suspension_travel", &CarController::suspension_travel);
    c.field("suspension_stiffness", &CarController::suspension_stiffness);
    c.field("damping_compression", &CarController::damping_compression);
    c.field("damping_relaxation", &CarController::damping_relaxation);
    c.field("tyre_friction", &CarController::tyre_friction);
    c.field("roll_influence", &CarController::roll_influence);
    c.field("anti_roll", &CarController::anti_roll);
    c.field("wheel_models", &CarController::wheel_models);
    c.field("body_model", &CarController::body_model);
    c.field("body_roll_per_g", &CarController::body_roll_per_g);
    c.field("body_pitch_per_g", &CarController::body_pitch_per_g);
    c.field("body_max_lean", &CarController::body_max_lean);
    c.field("engine_source", &CarController::engine_source);
    c.field("idle_pitch", &CarController::idle_pitch);
    c.field("top_pitch", &CarController::top_pitch);
    c.state("speed", &CarController::speed_);
    c.state("steer_angle", &CarController::steer_angle_);
    c.state("body_lean", &CarController::body_lean_);
  }

 private:
  // Mounts the wheels on the sibling body, if there is one now.
  bool attach();
  void drive(RigidBody& body, float dt);
  void lean_body(float dt);

  WheelVehicle vehicle_;
  float speed_ = 0;
  float steer_angle_ = 0;
  // The shell's lean now (pitch, 0, roll degrees), its pose at rest, and
  // the speed of the frame before.
  Vec3 body_lean_{0};
  Quat body_rest_{1, 0, 0, 0};
  bool body_rest_taken_ = false;
  float last_speed_ = 0;
};

}  // namespace engine
