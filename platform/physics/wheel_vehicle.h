#pragma once
// A wheeled vehicle on a rigid body: each wheel is a ray cast down from its
// mounting point, carried by a spring and damper, gripping the ground with
// tyre friction, driven by an engine force and held by a brake. The body's
// colliders are the chassis; the wheels themselves have no collider, so the
// chassis should stand clear of the ground by the wheels' reach.
//
// The vehicle acts inside every physics step (a PhysicsAction) while it is
// attached. It follows its body through everything the world does to it
// (colliders added, settings changed, disabled and enabled again), and does
// nothing while the body is out of the world, kinematic or asleep (a parked
// car stays asleep until something touches it or wake_up() is called).
//
// Wheel rays hit solid colliders of layers the body's layer collides with;
// they pass through trigger volumes and the vehicle's own colliders.
//
// Units: metres, newtons, radians; the body's local axes (+Z forward, +X
// right, +Y up).

#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/math/rotation.h"
#include "platform/physics/physics_world.h"

namespace engine {

class RigidBody;

struct WheelSettings {
  Vec3 mount{0};  // where the suspension is fixed, in the body's local space
  float radius = 0.35f;
  float rest_length = 0.4f;  // spring length at rest, mount to wheel centre
  float travel = 0.25f;      // how far the spring may compress or extend from rest
  // Spring rate per kilogram of the vehicle (newtons per metre per kg), so
  // that tuning holds whatever the body's mass.
  float stiffness = 30;
  float damping_compression = 2.5f;  // per kilogram, newton seconds per metre
  float damping_relaxation = 4;      // per kilogram
  float friction = 1.2f;             // tyre grip, as a friction coefficient
  // 0..1: how much of the sideways grip rolls the body (1 as a real tyre at
  // the contact point, 0 at the centre of mass). Small values keep a car on
  // its wheels in hard turns.
  float roll_influence = 0.1f;
  bool steered = false;
};

struct WheelState {
  bool grounded = false;
  Vec3 contact_point{0};   // world
  Vec3 contact_normal{0};  // world
  Vec3 center{0};          // world position of the wheel's centre
  float compression = 0;   // 0 fully extended .. 1 fully compressed
  float spin = 0;          // radians, accumulated rolling angle
  float skid = 1;          // 1 gripping .. 0 sliding
};

class WheelVehicle : public PhysicsAction {
 public:
  WheelVehicle();
  ~WheelVehicle() override;
  WheelVehicle(const WheelVehicle&) = delete;
  WheelVehicle& operator=(const WheelVehicle&) = delete;

  // Mounts the wheels on `body` and joins its world. Attaching again
  // replaces the wheels.
  void attach(RigidBody& body, const std::vector<WheelSettings>& wheels);
  void detach();
  bool attached() const;

  int wheel_count() const { return static_cast<int>(wheels_.size()); }
  // Per-wheel controls, kept until changed. Steering turns a wheel about the
  // body's up axis (positive towards the right); the engine force pushes
  // along the wheel's heading (negative backwards); the brake holds the
  // wheel's rolling with up to this force.
  void set_steering(int wheel, float radians);
  void set_engine_force(int wheel, float newtons);
  void set_brake(int wheel, float newtons);
  // Anti-roll bars between wheels 0 and 1 and between 2 and 3: a force of
  // `per_kg` × mass × the difference of the two springs' compression pushes
  // the more compressed side up and the other down. 0 is none.
  void set_anti_roll(float per_kg) { anti_roll_ = per_kg; }

  // What the last step found; all wheels ungrounded before the first.
  const WheelState& wheel(int index) const { return states_[index]; }
  int grounded_wheels() const;
  // The wheels have been simulated at least once since attach().
  bool stepped() const { return stepped_; }

  void physics_step(float dt) override;
  void world_gone() override;

 private:
  struct Bullet;
  void rebuild();

  std::unique_ptr<Bullet> bt_;
  PhysicsWorld* world_ = nullptr;
  Ref<RigidBody> body_;
  std::vector<WheelSettings> wheels_;
  std::vector<WheelState> states_;
  std::vector<float> steering_, engine_, brake_;
  float anti_roll_ = 0;
  bool stepped_ = false;
};

}  // namespace engine
