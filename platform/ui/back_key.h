#pragma once
// What the back key does on a screen (a phone's back button, Escape on the
// desktop and in a browser): a `BackKey` on a panel names the button that
// backing out of that panel presses (the pause button over a level being
// played, a dialog's close or cancel, a menu's back button). Of the live
// ones, the one drawn on top answers (the highest canvas sortingOrder, then
// the last in scene order), so an open dialog answers before the HUD under
// it. A `BackKey` without a button swallows the key: a dialog that must be
// answered (a mission briefing, an end panel) is not backed out of.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/ui/button.h"

namespace engine {

class Engine;

class BackKey : public Component {
 public:
  Ref<Button> button;  // clicked by the back key; empty: the key does nothing here

  static void describe(ClassBuilder<BackKey>& c) { c.field("button", &BackKey::button); }
};

// The back key pressed: clicks the button of the topmost live BackKey (as a
// tap on it would, so it does nothing while the button is not interactable).
// Returns the BackKey's object, or null when no screen has one.
GameObject* press_back(Engine& engine);

}  // namespace engine
