#pragma once
// The soldier's bullet (a copy of a template made for each shot): one forward
// impulse of `Speed` when it starts, damage to what it enters, and gone at
// its first contact or `Lifetime` seconds after it starts, whichever comes
// first (0: at the end of its first frame). Its object needs a rigid body
// and a trigger collider.
//
// Entering something tagged "Enemy" damages its stationary shooter; "car"
// (lower case, the target cars) its CarDamage. Any other tag, or a target
// without that component, takes nothing; the bullet goes either way.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class PlayerBulletMover : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<PlayerBulletMover>& c);

  void on_start() override;
  void on_trigger_enter(engine::Collider& other) override;
  void on_collision_enter(const engine::Collision& collision) override;

  int Lifetime = 0;   // seconds
  float Speed = 80;   // size of the forward impulse
  float damage = 10;  // dealt to what it enters
};
