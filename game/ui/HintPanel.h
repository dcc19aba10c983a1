#pragma once
// One hint at a time at the bottom of the screen, each shown once, at the
// moment it is needed, and never again: hint i shows when its object
// `when[i]` is shown (the soldier's stick after the intro, the camp of the
// first fight, the aim button of shooting mode, the plane's panel, the
// robot button), for `showTime` seconds of game time, while none of the
// `heldBy` objects is shown (the intro, the dialogs, the pause and end
// panels). Phones, and players whose last press was a finger, get
// `touchTexts[i]`; the desktop gets `desktopTexts[i]`, which name the keys.
//
// Hints sharing a number in `bits` count as one: the first of them shown
// marks them all seen. What was seen is kept in the player's settings as
// "Settings.HintsSeen", one bit per number, so a hint does not return in
// another level or another run.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/ui/graphic.h"

class HintPanel : public engine::Component {
 public:
  static constexpr const char* kSeenKey = "Settings.HintsSeen";

  static void describe(engine::ClassBuilder<HintPanel>& c);

  void on_start() override;
  void on_update() override;

  engine::Ref<engine::GameObject> panel;  // shown while a hint is
  engine::Ref<engine::Text> text;
  std::vector<engine::Ref<engine::GameObject>> when;
  std::vector<int> bits;  // 0..30
  std::vector<std::string> touchTexts;
  std::vector<std::string> desktopTexts;
  std::vector<engine::Ref<engine::GameObject>> heldBy;
  float showTime = 5;  // seconds of game time

 private:
  void show(int index);
  void hide();
  int showing = -1;    // the hint shown, or -1
  double shownAt = 0;  // game time it was shown
};
