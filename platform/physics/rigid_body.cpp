/*
 * Keeps a body's settings and velocities in the component and passes them on to its Bullet body
 * while one exists. Setters store the value first and then reach Bullet, directly or through the
 * world, so a value set while there is no body is kept. proxy_ decides where velocity and pose are
 * read: from Bullet when it is set, otherwise from the fields and the transform. Enabling only
 * asks the world for a body, which may be built later, so forces, moves and sleep queries call
 * settle() first and then test proxy_ again.
 */
#include "platform/physics/rigid_body.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace engine {

ENGINE_REGISTER_COMPONENT_AS(RigidBody, "Rigidbody");

void RigidBody::describe(ClassBuilder<RigidBody>& c) {
  // Through the accessors: while the body is in the physics world, what is
  // read is what the world holds now, and what is set reaches it at once.
  c.property("mass", &RigidBody::mass, &RigidBody::set_mass);
  c.property("drag", &RigidBody::drag, &RigidBody::set_drag);
  c.property("angularDrag", &RigidBody::angular_drag, &RigidBody::set_angular_drag);
  c.property("useGravity", &RigidBody::use_gravity, &RigidBody::set_use_gravity);
  c.property("isKinematic", &RigidBody::is_kinematic, &RigidBody::set_kinematic);
  c.property("interpolate", &RigidBody::interpolate, &RigidBody::set_interpolate);
  // Each axis setter passes the other two stored flags back in, so the three properties can be set
  // in any order without clearing one another.
  c.property("freezeRotationX", &RigidBody::freeze_rotation_x,
             [](RigidBody& b, bool on) { b.set_freeze_rotation(on, b.freeze_y_, b.freeze_z_); });
  c.property("freezeRotationY", &RigidBody::freeze_rotation_y,
             [](RigidBody& b, bool on) { b.set_freeze_rotation(b.freeze_x_, on, b.freeze_z_); });
  c.property("freezeRotationZ", &RigidBody::freeze_rotation_z,
             [](RigidBody& b, bool on) { b.set_freeze_rotation(b.freeze_x_, b.freeze_y_, on); });
  c.property("velocity", &RigidBody::velocity, &RigidBody::set_velocity);
  c.property("angularVelocity", &RigidBody::angular_velocity, &RigidBody::set_angular_velocity);
}

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  // Set before the call below, so that the world already sees the flag while it handles
  // body_gone().
  gone_ = true;
  if (proxy_ && world_) world_->body_gone(*this);
}

void RigidBody::on_enabled() {
  world_ = &engine().service<PhysicsWorld>();
  world_->refresh(game_object());
}
void RigidBody::on_disabled() {
  if (world_) world_->body_gone(*this);
}
void RigidBody::on_removed() {
  if (world_) world_->body_gone(*this);
}

void RigidBody::changed() {
  if (proxy_ && world_) world_->body_settings_changed(*this);
}

void RigidBody::set_mass(float kg) {
  // Keeps the mass above zero, which Bullet would take as a static body; 0 and -5 both become
  // 0.0001.
  mass_ = std::max(kg, 0.0001f);
  changed();
}

Vec3 RigidBody::velocity() const {
  if (proxy_) return to_vec(proxy_->rigid()->getLinearVelocity());
  return velocity_;
}
void RigidBody::set_velocity(const Vec3& v) {
  velocity_ = v;
  if (!proxy_ || is_kinematic_) return;
  proxy_->rigid()->setLinearVelocity(to_bt(v));
  proxy_->rigid()->activate(true);
}
Vec3 RigidBody::angular_velocity() const {
  if (proxy_) return to_vec(proxy_->rigid()->getAngularVelocity());
  return angular_velocity_;
}
void RigidBody::set_angular_velocity(const Vec3& w) {
  angular_velocity_ = w;
  if (!proxy_ || is_kinematic_) return;
  // The factor works per world axis, so a factor of (1, 0, 1) turns a spin of (1, 2, 3) into (1,
  // 0, 3); angular_velocity_ keeps the unscaled value.
  proxy_->rigid()->setAngularVelocity(to_bt(w) * proxy_->rigid()->getAngularFactor());
  proxy_->rigid()->activate(true);
}

void RigidBody::settle() {
  if (!proxy_ && world_) world_->settle();
}

void RigidBody::add_force(const Vec3& v, ForceMode mode) {
  if (is_kinematic_) return;
  settle();
  if (!proxy_) {
    // Out of the world: instant changes still count, continuous ones need a step.
    if (mode == ForceMode::Impulse) velocity_ += v / std::max(mass_, 0.0001f);
    if (mode == ForceMode::VelocityChange) velocity_ += v;
    return;
  }
  btRigidBody& b = *proxy_->rigid();
  const btVector3 f = to_bt(v);
  // Bullet divides forces and impulses by the mass, so the modes that ignore mass multiply by it
  // first. With mass 2, a VelocityChange of 3 becomes an impulse of 6 and adds 3 m/s.
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      b.applyCentralForce(f * btScalar(mass_));
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b.applyCentralImpulse(f * btScalar(mass_));
      break;
  }
  // A sleeping body is not moved by the step, so it must be woken for the push to show.
  b.activate(true);
}

void RigidBody::add_torque(const Vec3& t, ForceMode mode) {
  if (is_kinematic_) return;
  settle();
  // Without a Bullet body a torque is dropped in every mode; only add_force keeps instant changes
  // in the stored velocity.
  if (!proxy_) return;
  btRigidBody& b = *proxy_->rigid();
  const btVector3 v = to_bt(t);
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(v);
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(v);
      break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Mass ignored: scale by the inertia so the change of spin is `t`.
      const btVector3 inertia = b.getLocalInertia();
      // Inertia is held per body axis, so the torque is turned into the body's frame, scaled there
      // and turned back. Unrotated with inertia (2, 4, 5), (0, 3, 0) becomes (0, 12, 0), which
      // Bullet divides by 4 to give 3 again.
      const btVector3 scaled = b.getWorldTransform().getBasis() *
                               ((b.getWorldTransform().getBasis().transpose() * v) * inertia);
      if (mode == ForceMode::Acceleration)
        b.applyTorque(scaled);
      else
        b.applyTorqueImpulse(scaled);
      break;
    }
  }
  b.activate(true);
}

void RigidBody::set_kinematic(bool kinematic) {
  if (is_kinematic_ == kinematic) return;
  // The live velocities are copied before refresh() is asked for, while the present Bullet body
  // can still be read.
  if (proxy_) {
    velocity_ = velocity();
    angular_velocity_ = angular_velocity();
  }
  is_kinematic_ = kinematic;
  if (kinematic) velocity_ = angular_velocity_ = Vec3(0);
  if (proxy_ && world_) world_->refresh(game_object());
}

void RigidBody::set_use_gravity(bool on) {
  use_gravity_ = on;
  changed();
}

void RigidBody::set_freeze_rotation(bool x, bool y, bool z) {
  freeze_x_ = x;
  freeze_y_ = y;
  freeze_z_ = z;
  changed();
}

void RigidBody::set_drag(float d) {
  drag_ = std::max(d, 0.0f);
  changed();
}
void RigidBody::set_angular_drag(float d) {
  angular_drag_ = std::max(d, 0.0f);
  changed();
}

void RigidBody::move_position(const Vec3& p) {
  settle();
  if (!proxy_) {
    transform().set_position(p);
    return;
  }
  place(p, rotation());
}

void RigidBody::move_rotation(const Quat& q) {
  settle();
  if (!proxy_) {
    transform().set_rotation(q);
    return;
  }
  place(position(), q);
}

void RigidBody::place(const Vec3& p, const Quat& q) {
  btRigidBody& b = *proxy_->rigid();
  const btTransform t(to_bt(q), to_bt(p));
  b.setWorldTransform(t);
  // A dynamic body is placed; a kinematic one travels there in the next step
  // (its velocity comes from the difference to its last pose).
  if (!is_kinematic_) b.setInterpolationWorldTransform(t);
  b.activate(true);
  if (world_) world_->body_settings_changed(*this);
}

// After a move this already gives the new place, as place() itself writes Bullet's pose and not
// the transform.
Vec3 RigidBody::position() const {
  if (proxy_) return to_vec(proxy_->rigid()->getWorldTransform().getOrigin());
  return transform().position();
}
Quat RigidBody::rotation() const {
  if (proxy_) return to_quat(proxy_->rigid()->getWorldTransform().getRotation());
  return transform().rotation();
}

bool RigidBody::is_sleeping() const {
  // Even this query may have to build a waiting body, hence the cast; with no body the answer is
  // false.
  const_cast<RigidBody*>(this)->settle();
  return proxy_ && !proxy_->rigid()->isActive();
}
void RigidBody::wake_up() {
  settle();
  if (proxy_) proxy_->rigid()->activate(true);
}

}  // namespace engine
