#pragma once
// A dialog that explains: the help of the mission dialog (the controls), and
// on the desktop what the main menu's phone-only buttons would lead to. Entry
// n of `titles` and of the texts is shown by `Show(n)`, which a button calls
// beside its own operation: phones get `touchTexts[n]`, the desktop
// `desktopTexts[n]`. An empty text for this platform keeps the dialog shut,
// so a button that does its work on a phone stays as it is there.
// `Close` hides it (its OK button; a BackKey presses that).
//
// The object with this component is the dialog itself, hidden at first.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class Text;
}

class InfoPanel : public engine::Component {
 public:
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> text;
  std::vector<std::string> titles;
  std::vector<std::string> touchTexts;
  std::vector<std::string> desktopTexts;

  void Show(int entry);
  void Close();

  static void describe(engine::ClassBuilder<InfoPanel>& c);
};
