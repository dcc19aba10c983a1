#include "game/ui/UIManager1.h"

#include <string>

#include "game/ads/AdEmpty.h"
#include "game/menus/SceneLoading.h"
#include "game/mission/EnterVehicle.h"
#include "game/mission/GameManager.h"
#include "game/mission/LevelStats.h"
#include "game/mission/Timer.h"
#include "game/mission/WeaponStats.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/vehicles/PlaneController.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/smooth_follow.h"
#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/data/settings_store.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/fade_layer.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/vehicles/aeroplane_audio.h"
#include "platform/vehicles/aeroplane_controller.h"
#include "platform/vehicles/aeroplane_user_input.h"
#include "platform/vehicles/car_chase_camera.h"
#include "platform/vehicles/car_controller.h"

ENGINE_REGISTER_COMPONENT(UIManager1);

using engine::GameObject;

namespace {

constexpr int kUpgradePrice = 30000;
constexpr int kLastLevel = 9;

engine::SettingsStore& store() {
  return engine::Engine::current().settings();
}

void set_active(const engine::Ref<GameObject>& o, bool active) {
  if (GameObject* p = o.get()) p->set_active(active);
}

// The plane's wind, then its engine.
void MutePlane(engine::AeroplaneAudio& audio, bool mute) {
  if (engine::AudioSource* wind = audio.wind_source.get()) wind->set_mute(mute);
  if (engine::AudioSource* sound = audio.engine_source.get()) sound->set_mute(mute);
}

void show_number(const engine::Ref<engine::Text>& text, int value) {
  if (engine::Text* t = text.get()) t->set_text(std::to_string(value));
}

}  // namespace

void UIManager1::describe(engine::ClassBuilder<UIManager1>& c) {
  c.field("LoadingDailog", &UIManager1::LoadingDailog);
  c.field("pauseDailog", &UIManager1::pauseDailog);
  c.field("gameLoseDailog", &UIManager1::gameLoseDailog);
  c.field("gameWinDailog", &UIManager1::gameWinDailog);
  c.field("storyDailog", &UIManager1::storyDailog);
  c.field("moreTimeDailog", &UIManager1::moreTimeDailog);
  c.field("moreHealthDailog", &UIManager1::moreHealthDailog);
  c.field("buyGunDialouge", &UIManager1::buyGunDialouge);
  c.field("upgradeBtnHealth", &UIManager1::upgradeBtnHealth);
  c.field("upgradeBtnShoot", &UIManager1::upgradeBtnShoot);
  c.field("gameWin", &UIManager1::gameWin);
  c.field("gameLose", &UIManager1::gameLose);
  c.field("stopAudios", &UIManager1::stopAudios);
  c.field("coinsText", &UIManager1::coinsText);
  c.field("Buy_Text", &UIManager1::Buy_Text);
  c.field("Cash_Text", &UIManager1::Cash_Text);
  c.field("Mission_Text", &UIManager1::Mission_Text);
  c.field("Mission_Dialog", &UIManager1::Mission_Dialog);
  c.field("commoncontrols", &UIManager1::commoncontrols);
  c.field("gunLevels", &UIManager1::gunLevels);
  c.field("healthLevels", &UIManager1::healthLevels);
  c.field("buyUpgrade", &UIManager1::buyUpgrade);
  c.field("notEnoughMoney", &UIManager1::notEnoughMoney);
  c.field("guns", &UIManager1::guns);
  c.field("player_controls", &UIManager1::player_controls);
  c.field("air_controls", &UIManager1::air_controls);
  c.field("car_controls", &UIManager1::car_controls);
  c.field("level_anim", &UIManager1::level_anim);
  c.field("game_win_cash_text", &UIManager1::game_win_cash_text);
  c.field("fire", &UIManager1::fire);
  c.field("gameover", &UIManager1::gameover);
  c.field("Next", &UIManager1::Next);
  // asyncLevelLoad is a run-time handle and data is never set: neither has a scene form.
  c.state("myAudio", &UIManager1::myAudio);  // found on its own object at start
  c.field("notEnoughCashTxt", &UIManager1::notEnoughCashTxt);
  c.field("car_aud", &UIManager1::car_aud);
  c.field("playerJoystick", &UIManager1::playerJoystick);
  c.field("planeJoystick", &UIManager1::planeJoystick);
  c.state("selected_gun", &UIManager1::selected_gun);

  c.op("PlayButtonSound", &UIManager1::PlayButtonSound);
  c.op("StoryOK", &UIManager1::StoryOK);
  c.op("HelpOK", &UIManager1::HelpOK);
  c.op("MissionOk", &UIManager1::MissionOk);
  c.op("PauseGame", &UIManager1::PauseGame);
  c.op("ResumeGame", &UIManager1::ResumeGame);
  c.op("RestartGame", &UIManager1::RestartGame);
  c.op("FreeKillRestart", &UIManager1::FreeKillRestart);
  c.op("MainMenu", &UIManager1::MainMenu);
  c.op("NextLevel", &UIManager1::NextLevel);
  c.op("Next_Level", &UIManager1::Next_Level);
  c.op("GameOverUI", &UIManager1::GameOverUI);
  c.op("StopAllAudios", &UIManager1::StopAllAudios);
  c.op("ResumeAllAudios", &UIManager1::ResumeAllAudios);
  c.op("UnlockLevels", &UIManager1::UnlockLevels);
  c.op("gunUpgrade", &UIManager1::gunUpgrade);
  c.op("healthUpgrade", &UIManager1::healthUpgrade);
  c.op("SetGunLevels", &UIManager1::SetGunLevels);
  c.op("SetHealthLevels", &UIManager1::SetHealthLevels);
  c.op("ShowBuyGunDialouge", &UIManager1::ShowBuyGunDialouge);
  c.op("BuyGun", &UIManager1::BuyGun);
  c.op("CloseBuyGunDialog", &UIManager1::CloseBuyGunDialog);
  c.op("ShowHealthPopUp", &UIManager1::ShowHealthPopUp);
  c.op("ShowTimePopUp", &UIManager1::ShowTimePopUp);
  c.op("ShowRewardedVideoForHealth", &UIManager1::ShowRewardedVideoForHealth);
  c.op("ShowRewardedVideoForCoins", &UIManager1::ShowRewardedVideoForCoins);
  c.op("ShowRewardedVideoForTime", &UIManager1::ShowRewardedVideoForTime);
  c.op("RewardedVideoNo", &UIManager1::RewardedVideoNo);
  c.op("RewardedVideoCallBackForCoins", &UIManager1::RewardedVideoCallBackForCoins);
  c.op("RewardedVideoCallBackForHealth", &UIManager1::RewardedVideoCallBackForHealth);
  c.op("RewardedVideoCallBackForTime", &UIManager1::RewardedVideoCallBackForTime);
  c.op("ActivateControl", &UIManager1::ActivateControl);
  c.op("ExitVehicle", &UIManager1::ExitVehicle);
  c.op("TpuOn", &UIManager1::TpuOn);
}

// ---------------------------------------------------------------------------
// Start of the level

void UIManager1::on_created() {
  // The scene we came from may have ended with the game stopped.
  engine::Time::set_time_scale(1);
}

void UIManager1::on_start() {
  // Runs after the mission controller's own start, whose active level it reads.
  const int cash = store().get("Cash");
  show_number(Cash_Text, cash);
  myAudio = game_object().get_component<engine::AudioSource>();
  show_number(coinsText, cash);
  SetGunLevels();
  SetHealthLevels();

  std::string instructions;
  if (GameManager* gm = GameManager::instance.get())
    if (GameObject* level = gm->activeLevel.get())
      if (auto* stats = level->get_component<LevelStats>())
        instructions = stats->missionInstructions;
  start_routine(Typer(instructions));

  if (store().get("CurrentLevel") != 0) {
    set_active(Mission_Dialog, true);
    set_active(player_controls, true);
  } else {
    // The first level opens with the story; the soldier waits for the intro.
    set_active(storyDailog, true);
    set_active(player_controls, false);
    SetJoystickImages(false);
  }
}

engine::Routine UIManager1::Typer(std::string instruction) {
  co_await engine::wait_seconds(0.01);
  // One character is one code point, so texts in any script type cleanly.
  for (const std::string& character : engine::utf8_characters(instruction)) {
    if (engine::Text* text = Mission_Text.get()) {
      if (auto* sound = text->game_object().get_component<engine::AudioSource>()) sound->play();
      text->append(character);
    }
    co_await engine::wait_seconds(0.1);
  }
}

void UIManager1::SetJoystickImages(bool enabled) {
  GameObject* stick = playerJoystick.get();
  if (!stick) return;
  if (auto* image = stick->get_component<engine::Image>()) image->set_enabled(enabled);
  if (GameObject* knob = stick->child(0))
    if (auto* image = knob->get_component<engine::Image>()) image->set_enabled(enabled);
}

// ---------------------------------------------------------------------------
// The level's flow

void UIManager1::PlayButtonSound() {
  if (engine::AudioSource* audio = myAudio.get()) audio->play();
}

void UIManager1::StoryOK() {
  PlayButtonSound();
  set_active(storyDailog, false);
  set_active(Mission_Dialog, true);
}

void UIManager1::HelpOK() {
  PlayButtonSound();
  store().set("showHelp", 1);
  store().save();
}

void UIManager1::MissionOk() {
  set_active(level_anim, true);
  start_routine(StopAnim());
  set_active(Mission_Dialog, false);
}

engine::Routine UIManager1::StopAnim() {
  co_await engine::wait_seconds(10);
  set_active(level_anim, false);
  if (GameManager* gm = GameManager::instance.get())
    if (Timer* timer = gm->TimerRef.get()) timer->StartTimer(300);
  set_active(player_controls, true);
  SetJoystickImages(true);
}

void UIManager1::PauseGame() {
  engine::Time::set_time_scale(0);
  PlayButtonSound();
  set_active(pauseDailog, true);
  StopAllAudios();
}

void UIManager1::ResumeGame() {
  PlayButtonSound();
  engine::Time::set_time_scale(1);
  ResumeAllAudios();
  set_active(pauseDailog, false);
}

void UIManager1::StopAllAudios() {
  for (const auto& source : stopAudios)
    if (engine::AudioSource* s = source.get()) s->set_enabled(false);
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  GameObject* body = gm->active_Player.get();
  GameObject* car = gm->player_car.get();
  // The car's sound holder is the parent of the first audio source on the
  // driven car. Only while the car is driven: on foot or in the plane the same
  // rule would switch off whatever holds the soldier's or the plane's sound.
  if (car && body == car && car->get_component<engine::CarController>()) {
    if (auto* sound = body->get_component_in_children<engine::AudioSource>()) {
      car_aud = sound->game_object().parent();
      set_active(car_aud, false);
    }
  }
  if (body && body->get_component<engine::AeroplaneController>()) {
    if (GameObject* plane = gm->player_plane.get())
      if (auto* audio = plane->get_component<engine::AeroplaneAudio>()) MutePlane(*audio, true);
  }
}

void UIManager1::ResumeAllAudios() {
  for (const auto& source : stopAudios)
    if (engine::AudioSource* s = source.get()) s->set_enabled(true);
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  GameObject* body = gm->active_Player.get();
  GameObject* car = gm->player_car.get();
  // The same condition as StopAllAudios: only what a pause in the car
  // switched off comes back on.
  if (car && body == car && car->get_component<engine::CarController>()) set_active(car_aud, true);
  if (body && body->get_component<engine::AeroplaneController>()) {
    if (GameObject* plane = gm->player_plane.get())
      if (auto* audio = plane->get_component<engine::AeroplaneAudio>()) MutePlane(*audio, false);
  }
}

// ---------------------------------------------------------------------------
// End of the level

void UIManager1::PlayOnce(const engine::ClipPtr& clip) {
  if (engine::AudioSource* audio = myAudio.get()) audio->play_one_shot(clip);
}

void UIManager1::GameOverUI(bool status) {
  engine::Time::set_time_scale(0);
  StopAllAudios();
  // An offer still open (the health offer of a killing hit) goes with the
  // level: its buttons would set the time going again behind the end panel.
  set_active(moreHealthDailog, false);
  set_active(moreTimeDailog, false);
  if (!status) {
    set_active(gameLoseDailog, true);
    PlayOnce(gameLose);
    return;
  }
  set_active(gameWinDailog, true);
  engine::Log::info("游戏结束");
  if (AdEmpty* ad = AdEmpty::Instance.get()) ad->ADShowChaPing();
  GameManager* gm = GameManager::instance.get();
  if (gm && gm->currentLevel == kLastLevel) {
    if (engine::Button* next = Next.get()) next->game_object().set_active(false);
  } else {
    UnlockLevels();
  }
  int points = 0;
  if (gm && gm->activeLevel)
    if (auto* stats = gm->activeLevel->get_component<LevelStats>()) points = stats->levelPoints;
  store().set("Cash", store().get("Cash") + points);
  store().save();  // also makes what UnlockLevels wrote durable
  show_number(game_win_cash_text, points);
  PlayOnce(gameWin);
}

void UIManager1::UnlockLevels() {
  const int current = store().get("CurrentLevel");
  if (current > 8) return;
  // Only a win of the furthest level reached opens the next one.
  if (store().get("UnlockLevels") != current) return;
  store().set("UnlockLevels", store().get("UnlockLevels") + 1);
  GameManager* gm = GameManager::instance.get();
  const int next = (gm ? gm->currentLevel : current) + 1;
  store().set("LevelLocked" + std::to_string(next), 1);
}

// ---------------------------------------------------------------------------
// Leaving the level

void UIManager1::LeaveLevel(GameObject* panel, const char* scene) {
  PlayButtonSound();
  engine::Time::set_time_scale(1);
  if (panel) panel->set_active(false);
  set_active(LoadingDailog, true);
  start_routine(Loading(engine(), asyncLevelLoad, scene));
}

void UIManager1::RestartGame() {
  LeaveLevel(pauseDailog.get(), "GamePlay");
}

void UIManager1::FreeKillRestart() {
  LeaveLevel(pauseDailog.get(), "FreeKillMode");
}

void UIManager1::MainMenu() {
  LeaveLevel(pauseDailog.get(), "MainMenu");
}

void UIManager1::NextLevel() {
  PlayButtonSound();
  engine::Time::set_time_scale(1);
  set_active(gameWinDailog, false);
  store().set("CurrentLevel", store().get("CurrentLevel") + 1);  // saved by the next save
  set_active(LoadingDailog, true);
  start_routine(Loading(engine(), asyncLevelLoad, "GamePlay"));
}

void UIManager1::Next_Level() {
  store().set("CurrentLevel", store().get("CurrentLevel") + 1);
  start_routine(Loading(engine(), asyncLevelLoad, "GamePlay"));
}

// ---------------------------------------------------------------------------
// Upgrades

void UIManager1::Upgrade(const char* key, void (UIManager1::*show_marks)()) {
  // The cash test comes first: with every step bought and too little cash
  // the short-cash sound still plays.
  if (store().get("Cash") < kUpgradePrice) {
    PlayOnce(notEnoughMoney);
    return;
  }
  if (store().get(key) > 2) return;
  const int cash = store().get("Cash") - kUpgradePrice;
  store().set("Cash", cash);
  show_number(coinsText, cash);
  store().set(key, store().get(key) + 1);
  store().save();
  (this->*show_marks)();
  PlayOnce(buyUpgrade);
}

void UIManager1::gunUpgrade() {
  Upgrade("gunLevel", &UIManager1::SetGunLevels);
}

void UIManager1::healthUpgrade() {
  Upgrade("healthLevel", &UIManager1::SetHealthLevels);
}

void UIManager1::SetLevels(const char* key, const std::vector<engine::Ref<GameObject>>& marks,
                           GameObject* button) {
  // Marks are only ever switched on; the button goes with the third step.
  const int level = store().get(key);
  for (int i = 0; i < level; ++i) {
    if (i < static_cast<int>(marks.size())) set_active(marks[i], true);
    if (i == 2 && button) button->set_active(false);
  }
}

void UIManager1::SetGunLevels() {
  SetLevels("gunLevel", gunLevels, upgradeBtnShoot.get());
}

void UIManager1::SetHealthLevels() {
  SetLevels("healthLevel", healthLevels, upgradeBtnHealth.get());
}

// ---------------------------------------------------------------------------
// Buying a picked-up weapon

namespace {
WeaponStats* weapon_stats(int slot) {
  GameManager* gm = GameManager::instance.get();
  if (!gm || slot < 0 || slot >= static_cast<int>(gm->weapons.size())) return nullptr;
  GameObject* weapon = gm->weapons[slot].get();
  return weapon ? weapon->get_component<WeaponStats>() : nullptr;
}
}  // namespace

void UIManager1::ShowBuyGunDialouge(int gun_num) {
  const bool owned = store().get("Weapon" + std::to_string(gun_num)) != 0;
  // While the dialog offers a weapon, touching one already owned must not
  // change what "Buy" pays for.
  const bool offering = buyGunDialouge && buyGunDialouge->active_self();
  if (owned && offering) return;
  if (!owned) {
    if (WeaponStats* weapon = weapon_stats(gun_num)) {
      set_active(buyGunDialouge, true);
      if (engine::Text* text = Buy_Text.get())
        text->set_text("购买 " + weapon->weaponName + " 需要 $" + std::to_string(weapon->price));
    } else {
      engine::Log::warning("UIManager1: no weapon with a WeaponStats in slot " +
                           std::to_string(gun_num));
    }
  }
  selected_gun = gun_num;
}

void UIManager1::BuyGun() {
  WeaponStats* weapon = weapon_stats(selected_gun);
  if (!weapon) return;
  // Never charge for a weapon already owned.
  if (store().get("Weapon" + std::to_string(selected_gun)) == 1) return;
  if (store().get("Cash") < weapon->price) {
    set_active(notEnoughCashTxt, true);
    invoke("CloseBuyGunDialog", 1);
    return;
  }
  store().set("Cash", store().get("Cash") - weapon->price);
  store().set("Weapon" + std::to_string(selected_gun), 1);
  store().save();
  weapon->locked = false;
  set_active(buyGunDialouge, false);
  if (selected_gun < static_cast<int>(guns.size()))
    if (engine::Button* button = guns[selected_gun].get()) button->interactable = true;
}

void UIManager1::CloseBuyGunDialog() {
  set_active(notEnoughCashTxt, false);
  // Leaving the dialog without the weapon loses the level.
  if (GameManager* gm = GameManager::instance.get()) gm->GameOver(false);
  set_active(buyGunDialouge, false);
}

// ---------------------------------------------------------------------------
// Offers and grants

void UIManager1::ShowHealthPopUp() {
  engine::Time::set_time_scale(0.01f);
  set_active(moreHealthDailog, true);
}

void UIManager1::ShowTimePopUp() {
  engine::Time::set_time_scale(0.01f);
  set_active(moreTimeDailog, true);
}

bool UIManager1::LevelEnded() const {
  return (gameLoseDailog && gameLoseDailog->active_self()) ||
         (gameWinDailog && gameWinDailog->active_self());
}

void UIManager1::ShowRewardedVideoForHealth() {
  if (!engine().service<engine::AppSettings>().is_phone()) return;
  set_active(moreHealthDailog, false);
  if (!LevelEnded()) engine::Time::set_time_scale(1);
}

// The gameplay scene's offers show no video; these buttons do nothing.
void UIManager1::ShowRewardedVideoForCoins() {}
void UIManager1::ShowRewardedVideoForTime() {}

void UIManager1::RewardedVideoNo() {
  // Behind an end panel the game stays stopped.
  if (!LevelEnded()) engine::Time::set_time_scale(1);
  set_active(moreTimeDailog, false);
  set_active(moreHealthDailog, false);
}

void UIManager1::RewardedVideoCallBackForCoins() {
  store().set("coins", store().get("coins") + 1);
  store().save();
}

void UIManager1::RewardedVideoCallBackForHealth() {
  // The bar shows the new health at the next change of health.
  if (GameManager* gm = GameManager::instance.get()) gm->playerHealth = 100;
}

void UIManager1::RewardedVideoCallBackForTime() {
  if (GameManager* gm = GameManager::instance.get())
    if (Timer* timer = gm->TimerRef.get()) timer->StartTimer(60);
}

// ---------------------------------------------------------------------------
// Getting into and out of vehicles

namespace {

template <class T>
T* component_of(const engine::Ref<GameObject>& object) {
  GameObject* o = object.get();
  return o ? o->get_component<T>() : nullptr;
}

template <class T>
void switch_component(T* component, bool enabled) {
  if (component) component->set_enabled(enabled);
}

void set_image(GameObject* object, bool enabled) {
  if (object)
    if (auto* image = object->get_component<engine::Image>()) image->set_enabled(enabled);
}

void set_child_active(const engine::Ref<GameObject>& object, int index, bool active) {
  if (GameObject* o = object.get())
    if (GameObject* child = o->child(index)) child->set_active(active);
}

void set_kinematic(const engine::Ref<GameObject>& object, bool kinematic) {
  if (auto* body = component_of<engine::RigidBody>(object)) body->set_kinematic(kinematic);
}

void mute_plane(GameManager& gm, bool mute) {
  if (auto* audio = component_of<engine::AeroplaneAudio>(gm.player_plane)) MutePlane(*audio, mute);
}

void show_button(const engine::Ref<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.get()) b->game_object().set_active(shown);
}

}  // namespace

void UIManager1::ActivateControl(int controlNum) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) {
    engine::Log::warning("UIManager1.ActivateControl: no mission controller in the scene");
    return;
  }
  if (controlNum < 0 || controlNum > 2) {
    engine::Log::warning("UIManager1.ActivateControl: no control mode " +
                         std::to_string(controlNum));
    return;
  }
  engine().service<engine::FadeLayer>().fade_out(1);
  GameObject* soldier = gm->player.get();
  auto* main_follow = component_of<engine::SmoothFollow>(gm->mainCam);
  switch (controlNum) {
    case 0:
      start_routine(FadeBack());
      set_active(air_controls, false);
      set_active(car_controls, false);
      set_active(player_controls, true);
      gm->active_Player = gm->player;
      gm->ChangeActivePlayer();
      switch_component(main_follow, true);
      mute_plane(*gm, false);
      break;
    case 1:
      start_routine(FadeBack());
      set_active(commoncontrols, false);
      gm->active_Player = gm->player_car;
      gm->ChangeActivePlayer();
      set_active(car_controls, true);
      show_button(fire, false);
      set_active(player_controls, false);
      if (soldier) soldier->set_active(false);
      set_active(gm->player_car, true);
      set_child_active(gm->player_car, 3, true);
      switch_component(component_of<engine::CarChaseCamera>(gm->mainCam), true);
      switch_component(main_follow, false);
      break;
    case 2:
      if (soldier) switch_component(soldier->get_component<ThirdPersonUserControl>(), false);
      start_routine(FadeBack());
      set_active(player_controls, false);
      set_active(air_controls, true);
      show_button(fire, false);
      gm->active_Player = gm->player_plane;
      gm->ChangeActivePlayer();
      if (soldier) soldier->set_active(false);
      set_active(gm->player_plane, true);
      set_kinematic(gm->player_plane, false);
      set_active(gm->planeCam, true);
      set_active(gm->mainCam, false);
      SetJoystickImages(false);
      set_image(planeJoystick.get(), true);
      switch_component(component_of<engine::AeroplaneUserInput>(gm->player_plane), true);
      // The plane was muted when it was last left; back in it, it sounds again.
      mute_plane(*gm, false);
      // Back into a robot: it walks and fires again, from its own panel.
      if (auto* plane = component_of<PlaneController>(gm->player_plane))
        plane->SetRobotControlled(true);
      break;
    default:
      break;
  }
}

void UIManager1::ExitVehicle() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  GameObject* left = gm->active_Player.get();
  GameObject* soldier = gm->player.get();
  // Out of a vehicle only: on foot there is nothing to leave, and the soldier
  // would be moved onto one of his own children.
  if (!left || left == soldier) return;

  engine().service<engine::FadeLayer>().fade_out(1);
  set_active(player_controls, true);
  set_active(air_controls, false);
  set_active(car_controls, false);
  set_active(commoncontrols, true);
  show_button(fire, true);
  set_child_active(gm->player_car, 3, false);
  if (soldier) {
    if (GameObject* exit_point = left->child(1))
      soldier->transform().set_position(exit_point->transform().position());
    // Put down beside it (or dropped from it in flight), he stays out until
    // he walks into it again.
    if (auto* entry = soldier->get_component<EnterVehicle>()) entry->LeftVehicle(*left);
  }
  gm->active_Player = gm->player;
  if (soldier) soldier->set_active(true);
  set_active(gm->planeCam, false);
  set_active(gm->mainCam, true);
  switch_component(component_of<engine::AeroplaneUserInput>(gm->player_plane), false);
  gm->ChangeActivePlayer();
  switch_component(component_of<engine::CarChaseCamera>(gm->mainCam), false);
  switch_component(component_of<engine::SmoothFollow>(gm->mainCam), true);
  SetJoystickImages(true);
  set_kinematic(gm->player_plane, true);
  set_image(planeJoystick.get(), false);

  // The vehicle just left goes quiet. The car does so by itself once its
  // panel is gone (no driver); the plane's wind and engine keep sounding
  // while it stands, so they are muted until the plane is taken again.
  if (left == gm->player_plane.get()) {
    mute_plane(*gm, true);
    // A robot left behind stands where it is: it shares the soldier's stick
    // and fire button and would otherwise walk and shoot along with him.
    if (auto* plane = left->get_component<PlaneController>()) plane->SetRobotControlled(false);
  }

  if (soldier)
    if (auto* tpu = soldier->get_component<ThirdPersonUserControl>()) {
      tpu->set_enabled(false);
      tpu->Reset();
    }
  start_routine(FadeBack());
  invoke("TpuOn", 1.25f);
}

void UIManager1::TpuOn() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  if (GameObject* soldier = gm->player.get())
    switch_component(soldier->get_component<ThirdPersonUserControl>(), true);
}

engine::Routine UIManager1::FadeBack() {
  co_await engine::wait_seconds(1.25);
  engine().service<engine::FadeLayer>().fade_in(1);
}
