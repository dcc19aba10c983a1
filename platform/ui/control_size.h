#pragma once
// The on-screen controls at the size the player chose on the settings panel
// ("Settings.ControlSize", 50..130 percent): every widget inside the listed
// controls takes its scene size times that share when the scene starts, and
// again whenever the panel changes the setting (SettingsPanel calls
// `apply_all`), so a change made from the pause panel shows in play at once.
// Each listed control keeps its corner: when larger, its offset from its
// anchor grows with it, so a group of buttons round the fire button grows
// as one picture and its buttons stay clear of each other; when smaller it
// shrinks where it stands, inside the place it had. A stick's knob travels its scene
// range times the same share, so a larger stick is pushed as far across
// itself as the scene's one.
//
// It sits on an object that is shown from the start (the canvas), since the
// settings panel itself stays hidden until opened; the controls may be hidden
// (a vehicle's panel), they are sized all the same.

#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class ControlSize : public Component {
 public:
  std::vector<Ref<GameObject>> controls;

  void on_start() override;

  // Sizes the controls by the stored setting.
  void Apply();
  // Every started ControlSize of the scene.
  static void apply_all(Engine& engine);

  static void describe(ClassBuilder<ControlSize>& c) {
    c.field("controls", &ControlSize::controls);
    c.op("Apply", &ControlSize::Apply);
  }

 private:
  // The scene sizes of the controls' widgets, taken at start.
  std::vector<std::pair<Ref<RectTransform>, Vec2>> sizes_;
  std::vector<std::pair<Ref<Joystick>, float>> ranges_;
  std::vector<std::pair<Ref<RectTransform>, Vec2>> places_;  // the listed controls' own
  bool started_ = false;
};

}  // namespace engine
