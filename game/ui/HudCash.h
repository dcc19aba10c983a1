#pragma once
// The cash on the HUD, as stored: refreshed whenever the stored amount
// changes (a purchase, an upgrade, a level's reward on the win panel), so
// the HUD never shows money the player no longer has or has not yet seen.

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {
class Text;
}

class HudCash : public engine::Component {
 public:
  engine::Ref<engine::Text> text;

  void on_update() override;

  static void describe(engine::ClassBuilder<HudCash>& c);

 private:
  int shown = -1;
  bool once = false;  // something has been shown
};
