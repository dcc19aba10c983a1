#pragma once
// An enemy bullet copied from a template at the moment of firing. When it
// starts it is launched by one impulse along its forward axis and set to
// remove itself after `Lifetime` seconds. It goes at the end of the frame of
// its first contact: entering any trigger volume (only "Player" takes
// damage), or touching anything solid (a crate tagged "Boxes" gets a nudge
// upwards and stays).

#include "platform/core/component.h"
#include "platform/data/registry.h"

class MoverBullet : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<MoverBullet>& c);

  void on_start() override;
  void on_trigger_enter(engine::Collider& other) override;
  void on_collision_enter(const engine::Collision& collision) override;

  int Lifetime = 0;  // seconds of game time after its start
  float Speed = 80;  // size of the launch impulse
  float damage = 10;
};
