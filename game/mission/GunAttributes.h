#pragma once
// A gun model of the gun selection screen: its number (1 to 3), whether it
// must be unlocked before it can be chosen, and the price on its buy button.
// Guns 2 and 3 start unlocked once stored "Gun"+n is 1; gun 1 keeps the
// scene's lock state and never looks at stored progress.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class GunAttributes : public engine::Component {
 public:
  int gunNumb = 1;
  bool locked = true;
  float price = 2;

  void on_start() override;
  // Clears `locked` when the stored key says the gun was bought; callers
  // that show a gun before it has started use it too.
  void ReadStoredUnlock();

  static void describe(engine::ClassBuilder<GunAttributes>& c) {
    c.field("gunNumb", &GunAttributes::gunNumb);
    c.field("locked", &GunAttributes::locked);
    c.field("price", &GunAttributes::price);
  }
};
