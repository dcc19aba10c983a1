#pragma once
// The first screen: its play button leads on to the outfit screen behind a
// loading panel; the more-games and rate buttons only click. It keeps the
// phone's screen awake for the whole game.

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class AudioSource;
struct SceneLoad;
}  // namespace engine

class MainMenu : public engine::Component {
 public:
  engine::Ref<engine::GameObject> LoadingDailog;
  engine::ClipPtr startBtnSound;
  std::shared_ptr<engine::SceneLoad> asyncLevelLoad;  // the load in progress

 private:
  engine::Ref<engine::AudioSource> myAudio;  // the click (its clip) and the start sound

 public:
  void on_start() override;

  void PlayButton();
  void PlayButtonSound();
  void MoreGamesButton();
  void RateUsButton();

  static void describe(engine::ClassBuilder<MainMenu>& c);
};
