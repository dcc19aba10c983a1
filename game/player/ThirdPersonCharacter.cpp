#include "game/player/ThirdPersonCharacter.h"

#include <cmath>

#include "game/player/ThirdPersonUserControl.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/rigid_body.h"

ENGINE_REGISTER_COMPONENT(ThirdPersonCharacter);

namespace {
// The animator's "Forward" and "Turn" settle on a new move in about this long.
constexpr float kParameterDampTime = 0.1f;
// Root-motion scale while the stick is blocked after a vehicle exit.
constexpr float kBlockedMotionScale = 0.7f;
// Playback speed of a move made while the stick is blocked.
constexpr float kBlockedAnimSpeed = 0.8f;
}  // namespace

void ThirdPersonCharacter::describe(engine::ClassBuilder<ThirdPersonCharacter>& c) {
  c.field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed);
  c.field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed);
  c.field("m_MoveSpeedMultiplier", &ThirdPersonCharacter::m_MoveSpeedMultiplier);
  c.field("m_AnimSpeedMultiplier", &ThirdPersonCharacter::m_AnimSpeedMultiplier);
  c.state("m_Rigidbody", &ThirdPersonCharacter::m_Rigidbody);
  c.state("m_Animator", &ThirdPersonCharacter::m_Animator);
  c.state("m_IsGrounded", &ThirdPersonCharacter::m_IsGrounded);
  c.state("m_TurnAmount", &ThirdPersonCharacter::m_TurnAmount);
  c.state("m_ForwardAmount", &ThirdPersonCharacter::m_ForwardAmount);
  c.state("tpu", &ThirdPersonCharacter::tpu);
}

void ThirdPersonCharacter::on_start() {
  engine::GameObject& self = game_object();
  m_Animator = self.get_component<engine::Animator>();
  m_Rigidbody = self.get_component<engine::RigidBody>();
  tpu = self.get_component<ThirdPersonUserControl>();
  // Only Move turns the body; contacts must never spin or tip it.
  if (engine::RigidBody* body = m_Rigidbody.get()) body->set_freeze_rotation(true);
}

void ThirdPersonCharacter::Move(engine::Vec3 move, bool /*crouch*/, bool /*jump*/) {
  engine::Clock& clock = engine().clock();
  // Called from the fixed step by the user control; the step length is then
  // the fixed step's.
  const float dt = clock.in_fixed_step() ? clock.fixed_delta_time() : clock.delta_time();

  if (glm::length(move) > 1) move = glm::normalize(move);
  const float move_length = glm::length(move);
  engine::Transform& self = transform();
  const engine::Vec3 local = self.inverse_transform_direction(move);
  m_TurnAmount = std::atan2(local.x, local.z);
  m_ForwardAmount = local.z;

  // Turn on top of the animation: quicker when walking forward.
  const float turn_speed =
      engine::lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, engine::clamp01(m_ForwardAmount));
  self.rotate_local(engine::Vec3(0, m_TurnAmount * turn_speed * dt, 0));

  engine::Animator* animator = m_Animator.get();
  if (!animator) return;
  animator->set_float("Forward", m_ForwardAmount, kParameterDampTime, dt);
  animator->set_float("Turn", m_TurnAmount, kParameterDampTime, dt);
  if (move_length > 0) {
    const bool stick_taken = !tpu || tpu->takeHorizontalInput;
    animator->set_speed(stick_taken ? m_AnimSpeedMultiplier : kBlockedAnimSpeed);
  } else {
    animator->set_speed(1);
  }
}

void ThirdPersonCharacter::on_root_motion() {
  const float dt = engine().clock().delta_time();
  if (dt <= 0) return;
  engine::Animator* animator = m_Animator.get();
  engine::RigidBody* body = m_Rigidbody.get();
  if (!animator || !body) return;

  engine::Vec3 motion = animator->delta_position() * m_MoveSpeedMultiplier;
  if (tpu && !tpu->takeHorizontalInput) {
    const float vertical = engine().service<engine::VirtualInput>().axis("Vertical");
    motion *= vertical > 0 ? kBlockedMotionScale : -kBlockedMotionScale;
  }
  const engine::Vec3 velocity = motion / dt;
  body->set_velocity(engine::Vec3(velocity.x, body->velocity().y, velocity.z));
}
