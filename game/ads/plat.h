#pragma once
// Hides the object it sits on unless the build's channel is OPPO (things
// only that channel's builds show).

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

class plat : public engine::Component {
 public:
  void on_start() override;

  static void describe(engine::ClassBuilder<plat>& c) { c.state("self", &plat::self); }

 private:
  engine::Ref<engine::GameObject> self;
};
