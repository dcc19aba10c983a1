#pragma once
// On an end panel: asks the advertising facade for an interstitial each time
// the panel is shown.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class GameOver : public engine::Component {
 public:
  void on_enabled() override;

  static void describe(engine::ClassBuilder<GameOver>&) {}
};
