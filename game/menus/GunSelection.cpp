/*
 * Steps through the guns of the selection panel and leaves for another scene when one is picked or
 * the player goes back. Enabling the panel or pressing an arrow sets currentGun and then calls
 * SetGunLocks, which shows that gun and picks the buy or the select button from its lock.
 * Unlocking and selecting write to the settings store and save it at once. Guns are numbered from
 * 1 here, while the guns list and the stored CurrentGun count from 0.
 */
#include "game/menus/GunSelection.h"

#include <algorithm>
#include <cstdio>

#include "game/menus/SceneLoading.h"
#include "game/mission/GunAttributes.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(GunSelection);

namespace {
constexpr int kGuns = 3;

void set_interactable(const engine::Ref<engine::Button>& b, bool on) {
  if (engine::Button* button = b.get()) button->interactable = on;
}
void show_button(const engine::Ref<engine::Button>& b, bool on) {
  if (engine::Button* button = b.get()) button->game_object().set_active(on);
}
}  // namespace

void GunSelection::describe(engine::ClassBuilder<GunSelection>& c) {
  c.field("guns", &GunSelection::guns);
  c.field("leftButton", &GunSelection::leftButton);
  c.field("rightButton", &GunSelection::rightButton);
  c.field("buyBtn", &GunSelection::buyBtn);
  c.field("selectButton", &GunSelection::selectButton);
  c.field("priceText", &GunSelection::priceText);
  c.field("errorSound", &GunSelection::errorSound);
  c.field("LoadingDailog", &GunSelection::LoadingDailog);
  // asyncLevelLoad is a run-time handle with no scene form.
  c.state("currentGun", &GunSelection::currentGun);
  c.state("myAudio", &GunSelection::myAudio);
  c.field("click", &GunSelection::click);
  c.op("RightButton", &GunSelection::RightButton);
  c.op("LeftButton", &GunSelection::LeftButton);
  c.op("UnlockGunViaMoney", &GunSelection::UnlockGunViaMoney);
  c.op("SelectGun", &GunSelection::SelectGun);
  c.op("BackButton", &GunSelection::BackButton);
  c.op("PlayButtonSound", &GunSelection::PlayButtonSound);
}

engine::GameObject* GunSelection::Gun(int number) const {
  if (number < 1 || number > static_cast<int>(guns.size())) return nullptr;
  return guns[number - 1].get();
}

GunAttributes* GunSelection::Attributes(int number) const {
  engine::GameObject* gun = Gun(number);
  return gun ? gun->get_component<GunAttributes>() : nullptr;
}

void GunSelection::on_enabled() {
  currentGun = 1;
  myAudio = game_object().get_component<engine::AudioSource>();
  SetGunLocks();
}

void GunSelection::SetGunLocks() {
  if (engine::GameObject* gun = Gun(currentGun)) gun->set_active(true);
  GunAttributes* attributes = Attributes(currentGun);
  if (!attributes) return;
  // A gun shown for the first time may not have started yet: its lock must
  // already say what the store says.
  attributes->ReadStoredUnlock();
  if (!attributes->locked) {
    show_button(buyBtn, false);
    show_button(selectButton, true);
    return;
  }
  if (engine::Text* text = priceText.get()) {
    char price[32];
    // Up to seven significant digits without trailing zeros: 2500 gives $2500 and 99.5 gives
    // $99.5. Prices from ten million up would turn to exponent form.
    std::snprintf(price, sizeof price, "$%.7g", static_cast<double>(attributes->price));
    text->set_text(price);
  }
  show_button(buyBtn, true);
  show_button(selectButton, false);
}

void GunSelection::RightButton() {
  // The clamp holds the number at 3 if this is called on the last gun. Stepping from 2 to 3
  // disables the right button, hides gun 2, shows gun 3 and enables the left button.
  currentGun = std::clamp(currentGun + 1, 1, kGuns);
  if (currentGun == kGuns) set_interactable(rightButton, false);
  if (engine::GameObject* before = Gun(currentGun - 1)) before->set_active(false);
  SetGunLocks();
  set_interactable(leftButton, true);
}

void GunSelection::LeftButton() {
  currentGun = std::clamp(currentGun - 1, 1, kGuns);
  if (currentGun == 1) set_interactable(leftButton, false);
  // Moving left, the gun just left is one higher: stepping from 3 to 2 hides gun 3.
  if (engine::GameObject* before = Gun(currentGun + 1)) before->set_active(false);
  SetGunLocks();
  set_interactable(rightButton, true);
}

void GunSelection::UnlockGunViaMoney() {
  // Only guns 2 and 3 have an unlock key here; for gun 1 nothing is stored.
  if (currentGun != 2 && currentGun != 3) return;
  engine::SettingsStore& store = engine().settings();
  store.set(currentGun == 3 ? "Gun3" : "Gun2", 1);
  store.save();
  show_button(buyBtn, false);
  show_button(selectButton, true);
  // SetGunLocks is not run again after an unlock, so the buttons are switched by hand above and
  // the lock is cleared on the gun itself to agree with the store.
  if (GunAttributes* attributes = Attributes(currentGun)) attributes->locked = false;
}

void GunSelection::SelectGun() {
  PlayButtonSound();
  engine::SettingsStore& store = engine().settings();
  // Stored counting from 0, so gun 3 is saved as 2, unlike the unlock keys, which carry the gun's
  // number from 1.
  store.set("CurrentGun", currentGun - 1);
  store.save();
  Leave("GamePlay");
}

void GunSelection::BackButton() {
  PlayButtonSound();
  Leave("MainMenu");
}

void GunSelection::Leave(const char* scene) {
  if (engine::GameObject* gun = Gun(currentGun)) gun->set_active(false);
  if (engine::GameObject* panel = LoadingDailog.get()) panel->set_active(true);
  start_routine(Loading(engine(), asyncLevelLoad, scene));
}

void GunSelection::PlayButtonSound() {
  if (engine::AudioSource* audio = myAudio.get()) audio->play();
}
