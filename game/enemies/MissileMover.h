#pragma once
// A missile copied from a template at the moment of firing. When it starts it
// is launched by one impulse along its forward axis and set to remove itself
// after `Lifetime` seconds. The first thing it meets ends it: a trigger
// contact damages a stationary shooter ("Enemy"), the player ("Player") or a
// target car ("car"); a solid contact throws a crate ("Boxes") up and removes
// it. Either way a burst effect (removed 2 s later) is left where the missile
// was and the missile goes at the end of the frame.
//
// An "Enemy" without a stationary shooter (a ground soldier) takes no damage;
// the missile still bursts and goes, as against any other thing it meets.

#include "platform/core/component.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

class MissileMover : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<MissileMover>& c);

  void on_start() override;
  void on_trigger_enter(engine::Collider& other) override;
  void on_collision_enter(const engine::Collision& collision) override;

  int Lifetime = 0;  // seconds of game time after its start
  float Speed = 80;  // size of the launch impulse
  float damage = 10;
  engine::Prefab collisionEffect;  // optional burst

 private:
  void burst();
};
