/*
 * Answers the buttons of the first screen. on_start looks up the audio source that the click
 * methods share, and until then they stay silent; PlayButton alone leaves the screen, by starting
 * the Loading routine.
 */
#include "game/menus/MainMenu.h"

#include "game/menus/SceneLoading.h"
#include "platform/audio/audio_source.h"
#include "platform/core/app_settings.h"
#include "platform/core/engine.h"

ENGINE_REGISTER_COMPONENT(MainMenu);

void MainMenu::describe(engine::ClassBuilder<MainMenu>& c) {
  c.field("LoadingDailog", &MainMenu::LoadingDailog);
  c.field("startBtnSound", &MainMenu::startBtnSound);
  // asyncLevelLoad is a run-time handle with no scene form.
  c.state("myAudio", &MainMenu::myAudio);
  c.op("PlayButton", &MainMenu::PlayButton);
  c.op("PlayButtonSound", &MainMenu::PlayButtonSound);
  c.op("MoreGamesButton", &MainMenu::MoreGamesButton);
  c.op("RateUsButton", &MainMenu::RateUsButton);
}

void MainMenu::on_start() {
  myAudio = game_object().get_component<engine::AudioSource>();
  engine().service<engine::AppSettings>().set_sleep_timeout(engine::AppSettings::kSleepNever);
}

void MainMenu::PlayButton() {
  // This plays startBtnSound, whereas play() in PlayButtonSound uses the source's own clip.
  if (engine::AudioSource* audio = myAudio.get()) audio->play_one_shot(startBtnSound);
  if (engine::GameObject* panel = LoadingDailog.get()) panel->set_active(true);
  // No panel is passed, because it is already shown above. Loading holds asyncLevelLoad by
  // reference, so the member has to outlive the routine.
  start_routine(Loading(engine(), asyncLevelLoad, "ClothesSelection"));
}

void MainMenu::PlayButtonSound() {
  if (engine::AudioSource* audio = myAudio.get()) audio->play();
}

void MainMenu::MoreGamesButton() {
  PlayButtonSound();
}

void MainMenu::RateUsButton() {
  PlayButtonSound();
}
