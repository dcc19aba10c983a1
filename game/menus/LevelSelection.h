#pragma once
// The level screen: ten level buttons, of which the first is always playable
// and levels 2 to 10 only once stored "LevelLocked"+index is 1. The marks
// follow the stored keys frame by frame, so an unlock shows on the next
// frame. A locked level can be opened by a rewarded video through the ad
// facade. Buttons pass 1-based level numbers; stored keys use the 0-based
// index.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class AudioSource;
struct SceneLoad;
}  // namespace engine

class LevelSelection : public engine::Component {
 public:
  std::shared_ptr<engine::SceneLoad> asyncLevelLoad;

 private:
  engine::Ref<engine::AudioSource> myAudio;  // the click (its clip)

 public:
  engine::Ref<engine::GameObject> LoadingDailog;
  // Buttons of levels 1 to 10; those of levels 2 to 10 have their lock mark
  // as second child.
  std::vector<engine::Ref<engine::GameObject>> levelBtns;
  int unlocklevels = 0;  // nothing reads or writes it

 private:
  int level_locked_no = 0;  // level index the next unlock grant writes

 public:
  void on_start() override;
  void on_update() override;

  void SelectLevel(int levelNo);
  void ShowRewardedVideoForLevelUnlock(int levelNo);
  void RewardedVideoCallBackForLevel();
  void PlayClickSound();
  void BackToMenu();

  static void describe(engine::ClassBuilder<LevelSelection>& c);

 private:
  void RefreshLocks();
  // Run by the ad facade once the host reports the video watched.
  static void UnlockAction(engine::Ref<LevelSelection> screen, int levelNo);
};
