#pragma once
// On the player's bodies that touch pick-ups (the soldier; the plane too, for
// parking spots): keys, parking spots and weapons complete the current
// objective, whichever it is. Hiding what was touched is left to the
// objective chain, which deactivates the finished objective's object.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class PicknDop : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::ClassBuilder<PicknDop>& c) {
    c.state("gun_num", &PicknDop::gun_num);
  }

 private:
  int gun_num = 0;  // slot of the last weapon touched: 0 uzi, 1 bazooka, 2 machine gun
};
