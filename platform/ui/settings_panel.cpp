/*
 * Keeps the player's settings in the settings store and carries them out to the panel, the sound
 * mix and the on-screen controls. A slider's setter goes through store, which rounds and clamps
 * the value and writes it under its key; apply then reads everything back from the store, so the
 * store is the one source of truth and the panel holds no copy. Changes take effect at once, while
 * save is called when the panel closes.
 */
#include "platform/ui/settings_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/ui/control_size.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SettingsPanel);

namespace {

// One setting's key with its inclusive limits and the value used when the store has none. Reading
// and writing share these limits.
struct Range {
  const char* key;
  int low, high, fallback;
};
constexpr Range kMaster{SettingsPanel::kMasterVolume, 0, 100, 100};
constexpr Range kEffects{SettingsPanel::kEffectsVolume, 0, 100, 100};
constexpr Range kAim{SettingsPanel::kAimSensitivity, 10, 300, 100};
constexpr Range kInvert{SettingsPanel::kInvertAim, 0, 1, 0};
// Larger than 130% the buttons round the plane's fire button run into its
// exit button, and the stick into the guns on the left, on a phone's screen.
constexpr Range kSize{SettingsPanel::kControlSize, 50, 130, 100};

int read_value(const SettingsStore& store, const Range& r) {
  // Clamped on reading too, so a stored size of 500 comes out as 130.
  return std::clamp(store.get(r.key, r.fallback), r.low, r.high);
}

void show(const Ref<Slider>& slider, int value) {
  // Notifying here would run the slider's bound setter and write the value straight back to the
  // store. An unset slider is skipped.
  if (Slider* s = slider.get()) s->set_value_without_notify(static_cast<float>(value));
}

}  // namespace

GameSettings GameSettings::read(const SettingsStore& store) {
  GameSettings s;
  s.master_volume = read_value(store, kMaster);
  s.effects_volume = read_value(store, kEffects);
  s.aim_sensitivity = read_value(store, kAim);
  // The clamp to 0..1 comes first, so a stored -3 reads as off and a 7 as on.
  s.invert_aim = read_value(store, kInvert) != 0;
  s.control_size = read_value(store, kSize);
  return s;
}

GameSettings GameSettings::current(Engine& engine) {
  return engine.has_data_folder() ? read(engine.settings()) : GameSettings{};
}

void GameSettings::apply_volume(Engine& engine) {
  // Creates the audio service if needed, unlike apply, which uses it only if it already exists.
  engine.service<Audio>().voices().set_master_gain(read(engine.settings()).master_gain());
}

void SettingsPanel::on_start() {
  const GameSettings s = GameSettings::read(engine().settings());
  show(master_volume_slider, s.master_volume);
  show(effects_volume_slider, s.effects_volume);
  show(aim_sensitivity_slider, s.aim_sensitivity);
  show(control_size_slider, s.control_size);
  apply();
}

void SettingsPanel::Open() {
  // The panel underneath is hidden before this one shows, and Close reverses the order, so the two
  // are not active together.
  if (GameObject* under = returnTo.get()) under->set_active(false);
  game_object().set_active(true);
}

void SettingsPanel::Close() {
  engine().settings().save();
  game_object().set_active(false);
  if (GameObject* under = returnTo.get()) under->set_active(true);
}

void SettingsPanel::store(const char* key, float value, int low, int high) {
  // NaN and infinity have no meaningful rounding, so they leave the stored value alone.
  if (!std::isfinite(value)) return;
  // Rounds first, then clamps: a control size of 130.6 becomes 131 and is stored as 130.
  const int v = std::clamp(static_cast<int>(std::lround(value)), low, high);
  engine().settings().set(key, v);
  apply();
}

void SettingsPanel::SetMasterVolume(float v) {
  store(kMaster.key, v, kMaster.low, kMaster.high);
}
void SettingsPanel::SetEffectsVolume(float v) {
  store(kEffects.key, v, kEffects.low, kEffects.high);
}
void SettingsPanel::SetAimSensitivity(float v) {
  store(kAim.key, v, kAim.low, kAim.high);
}
void SettingsPanel::SetControlSize(float v) {
  store(kSize.key, v, kSize.low, kSize.high);
}

void SettingsPanel::ToggleInvertAim() {
  // Flips the value as read, after clamping, so a stray stored number still toggles cleanly
  // between 0 and 1.
  const bool on = !GameSettings::read(engine().settings()).invert_aim;
  engine().settings().set(kInvert.key, on ? 1 : 0);
  apply();
}

void SettingsPanel::apply() {
  const GameSettings s = GameSettings::read(engine().settings());
  // The button is found through the label, so without a label its colour stays unchanged too.
  if (Text* label = invert_aim_label.get()) {
    label->set_text(s.invert_aim ? "开" : "关");
    // On and off differ by more than one character: the button behind the
    // label lights up in the friendly green while the setting is on.
    if (GameObject* button = label->game_object().parent())
      if (auto* image = button->get_component<Image>())
        image->color = s.invert_aim ? kOnColor : kOffColor;
  }
  if (Audio* audio = engine().find_service<Audio>())
    audio->voices().set_master_gain(s.master_gain());
  // Runs after a change of any setting, not just of the size.
  ControlSize::apply_all(engine());
}

}  // namespace engine
