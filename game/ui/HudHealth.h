#pragma once
// The player's health as a number beside its bar ("90"), read from the live
// mission controller every frame; what is left of a hit shows rounded up, so
// a player still alive never reads 0.

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {
class Text;
}

class HudHealth : public engine::Component {
 public:
  engine::Ref<engine::Text> text;

  void on_update() override;

  static void describe(engine::ClassBuilder<HudHealth>& c);

 private:
  int shown = -1;
};
