#pragma once
// The walking locomotion of the soldier and of the robot the plane turns
// into: turns the body towards the move it is given, drives the walk cycle's
// "Forward" and "Turn", and moves the body by the animation's own root
// motion.
//
// The body's speed is the animation's: each frame, once the animator has
// worked out its root motion, the horizontal velocity of the rigid body is
// set to that motion (times `m_MoveSpeedMultiplier`) over the frame time; the
// vertical velocity is left to physics. The animation's rotation is not
// used, and the rigid body's rotation is frozen at start, so the body turns
// only through Move and never tips over. There is no jump, crouch or airborne
// state: the body always counts as grounded.
//
// While the user control has its stick blocked (after leaving a vehicle) the
// root motion is taken at 0.7 along the animation's motion when axis
// "Vertical" is pushed forward, and at -0.7 (drifting back) otherwise.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

namespace engine {
class Animator;
class RigidBody;
}  // namespace engine
class ThirdPersonUserControl;

class ThirdPersonCharacter : public engine::Component {
 public:
  // Fields, in the order the scene data declares them.
  float m_MovingTurnSpeed = 360;      // degrees per second at full forward input
  float m_StationaryTurnSpeed = 180;  // degrees per second standing
  float m_MoveSpeedMultiplier = 1;    // scale of the root-motion velocity (0.75 while aiming)
  float m_AnimSpeedMultiplier = 1;    // animator playback speed while walking (0.8 while aiming)

 private:
  engine::Ref<engine::RigidBody> m_Rigidbody;  // found on this object at start
  engine::Ref<engine::Animator> m_Animator;    // found on this object at start
  bool m_IsGrounded = true;                    // always: nothing here leaves the ground
  float m_TurnAmount = 0;     // radians: the angle of the last local move about the up axis
  float m_ForwardAmount = 0;  // -1..1: the forward part of the last local move
  engine::Ref<ThirdPersonUserControl> tpu;  // found on this object at start

 public:
  // One step of locomotion for a world move (length above 1 is taken as 1).
  // `crouch` and `jump` are accepted and ignored.
  void Move(engine::Vec3 move, bool crouch, bool jump);

  float turn_amount() const { return m_TurnAmount; }
  float forward_amount() const { return m_ForwardAmount; }

  void on_start() override;
  void on_root_motion() override;

  static void describe(engine::ClassBuilder<ThirdPersonCharacter>& c);
};
