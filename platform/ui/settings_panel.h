#pragma once
// The player's own settings: master and effects volume, aim sensitivity,
// inverted vertical aim and the size of the on-screen controls, shown on a
// panel that the pause panel and the main menu open, and kept in the
// settings store under keys of their own ("Settings." + name), apart from
// the game's progress:
//
//   "Settings.MasterVolume"    0..100, percent (default 100)
//   "Settings.EffectsVolume"   0..100, percent (default 100)
//   "Settings.AimSensitivity"  10..300, percent of the normal aim speed (100)
//   "Settings.InvertAim"       0 or 1 (0)
//   "Settings.ControlSize"     50..130, percent of the controls' size (100)
//
// The panel's sliders are bound in the scene to the Set... operations
// (their onValueChanged), and a button to ToggleInvertAim; when the panel
// starts, the sliders are set from the store without notifying. A stored
// value out of range (an edited file) is brought into the range. Every
// change is written to the store; Close saves it. A change of the control
// size resizes the on-screen controls at once (ControlSize).
// Opened over another panel (`returnTo`, the pause panel), the panel stands in
// its place: Open hides it and Close shows it again, so that backing out of
// the settings returns to where they were opened from.
// The master volume scales the whole mix at once (GameSettings::apply_volume
// at start-up). The aim sensitivity and the inverted aim are read at every
// aiming movement (TouchAim, MouseLook), so a change on the pause panel
// holds at once; the effects volume is for the code that plays effects.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"

namespace engine {

class SettingsStore;

struct GameSettings {
  int master_volume = 100;
  int effects_volume = 100;
  int aim_sensitivity = 100;
  bool invert_aim = false;
  int control_size = 100;

  static GameSettings read(const SettingsStore& store);
  // The player's settings for code that applies them while playing (aiming):
  // the stored ones, or the defaults when the engine keeps no data folder, so
  // that a test engine without one does not open a store for a drag.
  static GameSettings current(Engine& engine);
  // Sets the engine's mix to the stored master volume (at start-up, before
  // any panel has opened).
  static void apply_volume(Engine& engine);
  // 0..1 and the aim factor, for code that applies them.
  float master_gain() const { return static_cast<float>(master_volume) / 100.0f; }
  float effects_gain() const { return static_cast<float>(effects_volume) / 100.0f; }
  float aim_factor() const { return static_cast<float>(aim_sensitivity) / 100.0f; }
};

class SettingsPanel : public Component {
 public:
  static constexpr const char* kMasterVolume = "Settings.MasterVolume";
  static constexpr const char* kEffectsVolume = "Settings.EffectsVolume";
  static constexpr const char* kAimSensitivity = "Settings.AimSensitivity";
  static constexpr const char* kInvertAim = "Settings.InvertAim";
  static constexpr const char* kControlSize = "Settings.ControlSize";

  Ref<Slider> master_volume_slider;
  Ref<Slider> effects_volume_slider;
  Ref<Slider> aim_sensitivity_slider;
  Ref<Slider> control_size_slider;
  Ref<Text>
      invert_aim_label;  // shows "开" (on) or "关" (off); its parent's image lights up when on
  static inline const Vec4 kOnColor{0.36f, 0.78f, 0.35f, 1};
  static inline const Vec4 kOffColor{0.20f, 0.27f, 0.33f, 1};
  Ref<GameObject> returnTo;  // optional

  void on_start() override;

  void Open();
  void Close();
  void SetMasterVolume(float percent);
  void SetEffectsVolume(float percent);
  void SetAimSensitivity(float percent);
  void SetControlSize(float percent);
  void ToggleInvertAim();

  static void describe(ClassBuilder<SettingsPanel>& c) {
    c.field("masterVolumeSlider", &SettingsPanel::master_volume_slider);
    c.field("effectsVolumeSlider", &SettingsPanel::effects_volume_slider);
    c.field("aimSensitivitySlider", &SettingsPanel::aim_sensitivity_slider);
    c.field("controlSizeSlider", &SettingsPanel::control_size_slider);
    c.field("invertAimLabel", &SettingsPanel::invert_aim_label);
    c.field("returnTo", &SettingsPanel::returnTo);
    c.op("Open", &SettingsPanel::Open);
    c.op("Close", &SettingsPanel::Close);
    c.op("SetMasterVolume", &SettingsPanel::SetMasterVolume);
    c.op("SetEffectsVolume", &SettingsPanel::SetEffectsVolume);
    c.op("SetAimSensitivity", &SettingsPanel::SetAimSensitivity);
    c.op("SetControlSize", &SettingsPanel::SetControlSize);
    c.op("ToggleInvertAim", &SettingsPanel::ToggleInvertAim);
  }

 private:
  void store(const char* key, float value, int low, int high);
  void apply();
};

}  // namespace engine
