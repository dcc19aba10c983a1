/*
 * Offers the levels as buttons opened by flags in the settings store, and starts the chosen level
 * or goes back to the menu. An unlock only sets a flag; the refresh in each update then brings the
 * buttons into line with the store. Level numbers passed in count from 1, while the button list,
 * the flag keys and CurrentLevel count from 0, so level 4 uses levelBtns[3] and LevelLocked3.
 */
#include "game/menus/LevelSelection.h"

#include <string>

#include "game/ads/AdEmpty.h"
#include "game/menus/SceneLoading.h"
#include "platform/audio/audio_source.h"
#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/ui/button.h"

ENGINE_REGISTER_COMPONENT(LevelSelection);

namespace {
constexpr int kLevels = 10;
}

void LevelSelection::describe(engine::ClassBuilder<LevelSelection>& c) {
  // asyncLevelLoad is a run-time handle with no scene form.
  c.state("myAudio", &LevelSelection::myAudio);
  c.field("LoadingDailog", &LevelSelection::LoadingDailog);
  c.field("levelBtns", &LevelSelection::levelBtns);
  c.field("unlocklevels", &LevelSelection::unlocklevels);
  c.state("level_locked_no", &LevelSelection::level_locked_no);
  c.op("SelectLevel", &LevelSelection::SelectLevel);
  c.op("ShowRewardedVideoForLevelUnlock", &LevelSelection::ShowRewardedVideoForLevelUnlock);
  c.op("RewardedVideoCallBackForLevel", &LevelSelection::RewardedVideoCallBackForLevel);
  c.op("PlayClickSound", &LevelSelection::PlayClickSound);
  c.op("BackToMenu", &LevelSelection::BackToMenu);
}

void LevelSelection::on_start() {
  myAudio = game_object().get_component<engine::AudioSource>();
  RefreshLocks();
  engine().service<engine::AppSettings>().set_sleep_timeout(engine::AppSettings::kSleepNever);
}

void LevelSelection::on_update() {
  RefreshLocks();
}

void LevelSelection::RefreshLocks() {
  // The first level is always as the scene sets it.
  const engine::SettingsStore& store = engine().settings();
  // Ends at the shorter of ten levels and the button list, so a scene with fewer buttons is not
  // read past its end.
  for (int n = 1; n < kLevels && n < static_cast<int>(levelBtns.size()); ++n) {
    engine::GameObject* button_object = levelBtns[n].get();
    if (!button_object) continue;
    // The key reads opposite to its name: a nonzero value means open. LevelLocked3 at 1 makes
    // level 4's button usable and hides its mark.
    const bool open = store.get("LevelLocked" + std::to_string(n)) != 0;
    if (auto* button = button_object->get_component<engine::Button>()) button->interactable = open;
    if (engine::GameObject* mark = button_object->child(1)) mark->set_active(!open);
  }
}

void LevelSelection::SelectLevel(int levelNo) {
  engine::Log::info("选择关卡:" + std::to_string(levelNo));
  level_locked_no = levelNo - 1;
  PlayClickSound();
  engine().settings().set("CurrentLevel", levelNo - 1);  // saved by the store's next save
  start_routine(Loading(engine(), asyncLevelLoad, "GamePlay", LoadingDailog));
}

void LevelSelection::ShowRewardedVideoForLevelUnlock(int levelNo) {
  AdEmpty* ads = AdEmpty::Instance.get();
  if (!ads) {
    engine::Log::warning("LevelSelection: no ad facade to offer the video");
    return;
  }
  // The callback holds a Ref and not a bare pointer, because this screen may be gone when the
  // reward arrives.
  ads->ShowRewardPanel("观看视频解锁关卡", [screen = engine::Ref<LevelSelection>(this), levelNo] {
    UnlockAction(screen, levelNo);
  });
}

// Static, so it can run without a screen. With one, level_locked_no must be set first, because
// RewardedVideoCallBackForLevel takes no argument and builds the key from that field. Both
// branches set the same flag.
void LevelSelection::UnlockAction(engine::Ref<LevelSelection> screen, int levelNo) {
  engine::Log::info("解锁关卡:" + std::to_string(levelNo));
  if (LevelSelection* s = screen.get()) {
    s->level_locked_no = levelNo - 1;
    s->RewardedVideoCallBackForLevel();
  } else if (engine::Engine::has_current()) {
    // The screen went while the video ran: the player still earned the level.
    engine::Engine::current().settings().set("LevelLocked" + std::to_string(levelNo - 1), 1);
  }
}

void LevelSelection::RewardedVideoCallBackForLevel() {
  engine().settings().set("LevelLocked" + std::to_string(level_locked_no), 1);
}

void LevelSelection::PlayClickSound() {
  if (engine::AudioSource* audio = myAudio.get()) audio->play();
}

void LevelSelection::BackToMenu() {
  PlayClickSound();
  start_routine(Loading(engine(), asyncLevelLoad, "MainMenu", LoadingDailog));
}
