#pragma once
// A short line under the objective for every pick-up, purchase and
// objective reached, shown for `seconds`: an objective done names what it
// was ("完成：拿起钥匙"), a weapon that becomes the player's is named, and cash
// that goes down is a purchase. It reads the live mission and the stored
// progress each frame; a newer toast replaces the one showing.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class Text;
}
class HudObjective;

class HudToast : public engine::Component {
 public:
  engine::Ref<engine::GameObject> toast;  // shown while a toast is up
  engine::Ref<engine::Text> text;
  engine::Ref<HudObjective> objectives;  // the words for each objective
  std::vector<std::string> weaponNames;  // by slot
  float seconds = 2;

  void on_late_update() override;
  void Show(const std::string& line);

  static void describe(engine::ClassBuilder<HudToast>& c);

 private:
  bool started = false;
  int objective = 0;
  int cash = 0;
  std::vector<int> owned;  // "Weapon"+n as last seen
  float left = 0;
  int shown = 0;  // toasts shown since the scene started
};
