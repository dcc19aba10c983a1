/*
 * Runs the interface of one arena run by watching the mission controller each frame. Once its
 * gameOver flag is seen, the waves are stopped and RunOver is scheduled; RunOver freezes time,
 * stores the result and fills the end panel. Pausing and resuming switch the time scale and the
 * listed audio sources together, and the leaving buttons store the result before they load a
 * scene. The flags dying, runOver and recorded keep the death, the end panel and the storing from
 * being handled twice.
 */
#include "game/freekill/FreeKillManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/freekill/FreeKillWaves.h"
#include "game/menus/SceneLoading.h"
#include "game/mission/GameManager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(FreeKillManager);

namespace {

constexpr const char* kBestWaveKey = "FreeKillBestWave";
constexpr const char* kBestKillsKey = "FreeKillBestKills";

void set_active(const engine::Ref<engine::GameObject>& o, bool active) {
  if (engine::GameObject* p = o.get()) p->set_active(active);
}

void show_number(const engine::Ref<engine::Text>& text, int value) {
  if (engine::Text* t = text.get()) t->set_text(std::to_string(value));
}

}  // namespace

void FreeKillManager::describe(engine::ClassBuilder<FreeKillManager>& c) {
  c.field("waves", &FreeKillManager::waves);
  c.field("pauseDialog", &FreeKillManager::pauseDialog);
  c.field("runOverDialog", &FreeKillManager::runOverDialog);
  c.field("loadingDialog", &FreeKillManager::loadingDialog);
  c.field("playerControls", &FreeKillManager::playerControls);
  c.field("healthText", &FreeKillManager::healthText);
  c.field("hudBestText", &FreeKillManager::hudBestText);
  c.field("runWaveText", &FreeKillManager::runWaveText);
  c.field("runKillsText", &FreeKillManager::runKillsText);
  c.field("bestWaveText", &FreeKillManager::bestWaveText);
  c.field("bestKillsText", &FreeKillManager::bestKillsText);
  c.field("stopAudios", &FreeKillManager::stopAudios);
  c.field("runOverSound", &FreeKillManager::runOverSound);
  c.field("runOverDelay", &FreeKillManager::runOverDelay);
  // asyncLevelLoad is a run-time handle with no scene form.
  c.state("dying", &FreeKillManager::dying);
  c.state("runOver", &FreeKillManager::runOver);
  c.state("recorded", &FreeKillManager::recorded);
  c.state("myAudio", &FreeKillManager::myAudio);
  c.state("shownHealth", &FreeKillManager::shownHealth);

  c.op("PlayButtonSound", &FreeKillManager::PlayButtonSound);
  c.op("PauseGame", &FreeKillManager::PauseGame);
  c.op("ResumeGame", &FreeKillManager::ResumeGame);
  c.op("RestartArena", &FreeKillManager::RestartArena);
  c.op("MainMenu", &FreeKillManager::MainMenu);
  c.op("RunOver", &FreeKillManager::RunOver);
}

void FreeKillManager::on_created() {
  // The scene we came from may have been left with the game stopped.
  engine::Time::set_time_scale(1);
}

void FreeKillManager::on_start() {
  myAudio = game_object().get_component<engine::AudioSource>();
  // Read once, at the start, so this class leaves the HUD showing the record that stood when the
  // run began.
  show_number(hudBestText, engine().settings().get(kBestWaveKey));
  ShowHealth();
}

void FreeKillManager::ShowHealth() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  // Health goes below 0 with the killing hit; the read-out stops at 0.
  float shown = std::ceil(gm->playerHealth);
  if (!(shown > 0)) shown = 0;  // also a health that is not a number
  // Health was rounded up, so 0.4 left shows as 1, and 0 appears only when none is left. The cap
  // at 1,000,000 keeps an infinite or huge value within what an int can hold.
  const int health = static_cast<int>(std::min(shown, 1e6f));
  if (health == shownHealth) return;  // the text is only rebuilt when it changes
  // The field starts at -1, which the clamped health can never equal, so the first call that finds
  // a mission controller writes the text.
  shownHealth = health;
  show_number(healthText, health);
}

void FreeKillManager::on_update() {
  ShowHealth();
  GameManager* gm = GameManager::instance.get();
  // The arena has no objective to finish and no countdown, so the mission
  // ending can only be the soldier's death.
  if (dying || !gm || !gm->gameOver) return;
  dying = true;
  // StopWaves leaves the wave and kill counts alone, and enemies that go down during the delay are
  // still counted. The result is therefore not stored here but in RunOver.
  if (FreeKillWaves* w = waves.get()) w->StopWaves();
  // RunOver is found by the name registered in describe, so the two strings must stay the same.
  invoke("RunOver", runOverDelay);
}

void FreeKillManager::RunOver() {
  if (runOver) return;
  runOver = true;
  engine::Time::set_time_scale(0);
  SetAudios(false);
  set_active(pauseDialog, false);
  set_active(playerControls, false);
  // Must come before the bests are read below, so that a new record is shown as the best: 12 kills
  // against a stored 9 gives 12 in both places.
  RecordRun();
  FreeKillWaves* w = waves.get();
  show_number(runWaveText, w ? w->wave : 0);
  show_number(runKillsText, w ? w->kills : 0);
  engine::SettingsStore& store = engine().settings();
  show_number(bestWaveText, store.get(kBestWaveKey));
  show_number(bestKillsText, store.get(kBestKillsKey));
  set_active(runOverDialog, true);
  if (engine::AudioSource* audio = myAudio.get()) audio->play_one_shot(runOverSound);
}

void FreeKillManager::RecordRun() {
  // Leaving from the end panel comes through here again after RunOver; the flag makes that second
  // call do nothing.
  if (recorded) return;
  recorded = true;
  FreeKillWaves* w = waves.get();
  if (!w) return;
  engine::SettingsStore& store = engine().settings();
  bool better = false;
  // The two records are judged apart and only a strictly higher value replaces one. Wave 5 with 20
  // kills against bests of 7 and 15 stores the kills and keeps the wave.
  if (w->wave > store.get(kBestWaveKey)) {
    store.set(kBestWaveKey, w->wave);
    better = true;
  }
  if (w->kills > store.get(kBestKillsKey)) {
    store.set(kBestKillsKey, w->kills);
    better = true;
  }
  if (better) store.save();
}

void FreeKillManager::SetAudios(bool enabled) {
  for (const auto& source : stopAudios)
    if (engine::AudioSource* s = source.get()) s->set_enabled(enabled);
}

void FreeKillManager::PlayButtonSound() {
  if (engine::AudioSource* audio = myAudio.get()) audio->play();
}

void FreeKillManager::PauseGame() {
  // Behind the end panel there is nothing left to pause.
  if (runOver) return;
  engine::Time::set_time_scale(0);
  PlayButtonSound();
  set_active(pauseDialog, true);
  SetAudios(false);
}

void FreeKillManager::ResumeGame() {
  // Resuming behind the end panel would set time and the silenced sounds going again while the
  // result is on show.
  if (runOver) return;
  PlayButtonSound();
  engine::Time::set_time_scale(1);
  SetAudios(true);
  set_active(pauseDialog, false);
}

void FreeKillManager::Leave(const char* scene) {
  PlayButtonSound();
  RecordRun();
  engine::Time::set_time_scale(1);
  // Both panels are closed because the leaving buttons can be reached from either.
  set_active(pauseDialog, false);
  set_active(runOverDialog, false);
  set_active(loadingDialog, true);
  start_routine(Loading(engine(), asyncLevelLoad, scene));
}

void FreeKillManager::RestartArena() {
  Leave("FreeKillMode");
}

void FreeKillManager::MainMenu() {
  Leave("MainMenu");
}
