#pragma once
// Reads the walking stick on every fixed step and hands the world move it
// asks for to the ThirdPersonCharacter beside it.
//
// The stick is the virtual axes "Horizontal1" and "Vertical1". With a camera
// set (`m_Cam`), pushing the stick up walks where the camera looks (flattened
// to the ground) and sideways along the camera's right; without one, up is
// world +Z and right world +X.
//
// While `takeHorizontalInput` is clear the stick is ignored and no move is
// made at all: the character keeps its last animator values and drifts on
// its slowed root motion (ThirdPersonCharacter). Leaving a vehicle clears it
// for one second through Reset.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

class ThirdPersonCharacter;

class ThirdPersonUserControl : public engine::Component {
 public:
  // Fields, in the order the scene data declares them.
  bool takeHorizontalInput = true;  // the stick is read; cleared by Reset, set by Restore

 private:
  engine::Ref<ThirdPersonCharacter> m_Character;  // found on this object at start

 public:
  engine::Ref<engine::GameObject> m_Cam;  // optional: the view the stick is taken in

 private:
  engine::Vec3 m_CamForward{0};  // the camera's forward flattened to the ground, unit length
  engine::Vec3 m_Move{0};        // the world move of the last step

 public:
  // Blocks the stick now and gives it back after 1 s of scaled game time
  // (the named delayed call "Restore", which runs even while disabled).
  void Reset();
  void Restore();

  const engine::Vec3& move() const { return m_Move; }

  void on_start() override;
  void on_fixed_update() override;

  static void describe(engine::ClassBuilder<ThirdPersonUserControl>& c);
};
