#pragma once
// The time left on the HUD as minutes and seconds ("4:55") over the
// countdown's bar, read from the live mission's countdown every frame. The
// seconds count up to the next whole one, so a fresh countdown reads "5:00"
// and "0:00" only once the time has run out. Under `warnBelow` seconds the
// number turns the danger colour.

#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

namespace engine {
class Text;
}

class HudCountdown : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  float warnBelow = 30;                            // seconds
  engine::Vec4 warnColor{0.86f, 0.20f, 0.17f, 1};  // RGBA
  engine::Vec4 normalColor{1, 1, 1, 1};            // RGBA

  void on_update() override;

  // "m:ss" for a time left in seconds; negative reads as "0:00".
  static std::string Format(float seconds_left);

  static void describe(engine::ClassBuilder<HudCountdown>& c);

 private:
  int shown = -1;  // whole seconds on the text now
};
