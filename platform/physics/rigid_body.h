#pragma once
// A body moved by the physics world (scene name "Rigidbody").
//
// The body's shape is made of the enabled colliders on its own object;
// colliders on child objects follow the body (they move with it and report
// their contacts as the body's) but do not add to its mass or shape. Without
// any collider it still falls and moves, touching nothing.
//
// Poses: code that moves the object's transform moves the body before the
// next physics step (a teleport: velocity is kept); after each step the
// body's new pose is written to the transform. Values below may be set at any
// time and take effect at once.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/math/rotation.h"

namespace engine {

template <class T>
class ClassBuilder;
class PhysicsWorld;
struct PhysicsProxy;
struct PhysicsAccess;

enum class ForceMode : int {
  Force = 0,           // newtons, over the next step (mass counts)
  Acceleration = 1,    // metres per second squared, over the next step (mass ignored)
  Impulse = 2,         // an instant change of momentum, newton seconds (mass counts)
  VelocityChange = 3,  // an instant change of velocity (mass ignored)
};

class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  // Kilograms, above 0 (a smaller value is taken as 0.0001).
  float mass() const { return mass_; }
  void set_mass(float kg);

  // World velocity in metres per second; angular in radians per second.
  Vec3 velocity() const;
  void set_velocity(const Vec3& v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(const Vec3& w);
  void add_force(const Vec3& v, ForceMode mode = ForceMode::Force);
  void add_torque(const Vec3& t, ForceMode mode = ForceMode::Force);

  // A kinematic body is moved only by code (its transform, move_position);
  // it pushes dynamic bodies and is never pushed.
  bool is_kinematic() const { return is_kinematic_; }
  void set_kinematic(bool kinematic);
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool on);
  // Smoothing of drawn poses between physics steps. Headless runs read the
  // pose of the last step either way; the flag is kept for the renderer.
  bool interpolate() const { return interpolate_; }
  void set_interpolate(bool on) { interpolate_ = on; }

  // Rotation about the world X, Y and Z axes is frozen (physics never turns
  // the body about them; code still may).
  bool freeze_rotation_x() const { return freeze_x_; }
  bool freeze_rotation_y() const { return freeze_y_; }
  bool freeze_rotation_z() const { return freeze_z_; }
  void set_freeze_rotation(bool x, bool y, bool z);
  void set_freeze_rotation(bool all) { set_freeze_rotation(all, all, all); }

  // Damping rates per second: with drag d and nothing else acting the
  // velocity falls by the factor e^-d each second. 0 is none.
  float drag() const { return drag_; }
  void set_drag(float d);
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float d);

  // Puts the body at a world position / rotation. A kinematic body travels
  // there during the next step (pushing what is in the way); a dynamic body
  // is placed there.
  void move_position(const Vec3& p);
  void move_rotation(const Quat& q);
  // The body's pose as the physics world holds it.
  Vec3 position() const;
  Quat rotation() const;

  bool is_sleeping() const;
  void wake_up();

  void on_enabled() override;
  void on_disabled() override;
  void on_removed() override;

  static void describe(ClassBuilder<RigidBody>& c);

 private:
  // Sets the body's pose in the physics world at once (a body exists).
  void place(const Vec3& position, const Quat& rotation);
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  void changed();
  // Builds the body now if the world left it for later (PhysicsWorld::refresh).
  void settle();

  float mass_ = 1;
  float drag_ = 0;
  float angular_drag_ = 0.05f;
  bool use_gravity_ = true;
  bool is_kinematic_ = false;
  bool interpolate_ = false;
  bool freeze_x_ = false, freeze_y_ = false, freeze_z_ = false;
  // Velocities kept while the body is out of the world (and the values a
  // scene file starts it with).
  Vec3 velocity_{0};
  Vec3 angular_velocity_{0};
  PhysicsWorld* world_ = nullptr;
  PhysicsProxy* proxy_ = nullptr;
  bool gone_ = false;  // being destroyed: never part of the world again
};

}  // namespace engine
