#pragma once
// The desktop's keys as the settings panel lists them, read from the same
// file the window plays with (assets/input/desktop.json), so the list cannot
// drift from the keys that work: one line per entry of `names`, its caption
// and then its keys ("开火  Space / Mouse Left"). A name is a virtual button
// or axis of the file ("FireBullets", "Vertical1") or the path of an
// on-screen button a key clicks ("Canvas/AirControls/Robot"); several joined
// by "|" share one line ("Vertical1|Horizontal1"). Any key of the
// file that no entry names follows on a last line of its own (`otherCaption`),
// so every key the file binds is shown; `footer` adds lines for keys the
// window itself answers (Escape, full screen). Gamepad controls are not
// listed. With `moreText` set the lines are shared between two columns,
// the first half in `text`.
//
// Phones have no keys: there the list's texts are hidden.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/ui/graphic.h"

namespace engine {

class KeyList : public Component {
 public:
  Ref<Text> text;
  Ref<Text> moreText;  // optional second column
  std::vector<std::string> names;
  std::vector<std::string> captions;  // one per name
  std::string otherCaption = "其他";
  std::string footer;  // lines added as they stand

  void on_start() override;

  // The lines for a mapping file; a file that cannot be read gives no lines
  // and a warning naming it.
  std::vector<std::string> lines_for(const std::string& mapping_file) const;

  static void describe(ClassBuilder<KeyList>& c) {
    c.field("text", &KeyList::text);
    c.field("moreText", &KeyList::moreText);
    c.field("names", &KeyList::names);
    c.field("captions", &KeyList::captions);
    c.field("otherCaption", &KeyList::otherCaption);
    c.field("footer", &KeyList::footer);
  }
};

}  // namespace engine
