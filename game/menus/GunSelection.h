#pragma once
// The gun screen: one of three guns at a time, stepped through with the left
// and right buttons (stopping at the ends). A locked gun shows its price and
// a buy button that unlocks it (no cash is taken); an unlocked one shows the
// select button, which stores it as "CurrentGun" and starts the game. Every
// time the panel is enabled it starts again at gun 1.

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class AudioSource;
class Button;
class Text;
struct SceneLoad;
}  // namespace engine

class GunAttributes;

class GunSelection : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> guns;  // guns 1 to 3, each with GunAttributes
  engine::Ref<engine::Button> leftButton;
  engine::Ref<engine::Button> rightButton;
  engine::Ref<engine::Button> buyBtn;
  engine::Ref<engine::Button> selectButton;
  engine::Ref<engine::Text> priceText;
  engine::ClipPtr errorSound;  // nothing plays it
  engine::Ref<engine::GameObject> LoadingDailog;
  std::shared_ptr<engine::SceneLoad> asyncLevelLoad;

 private:
  int currentGun = 1;  // the shown gun, 1 to 3
  engine::Ref<engine::AudioSource> myAudio;

 public:
  bool click = true;  // nothing reads it

  void on_enabled() override;

  void RightButton();
  void LeftButton();
  void UnlockGunViaMoney();
  void SelectGun();
  void BackButton();
  void PlayButtonSound();

  static void describe(engine::ClassBuilder<GunSelection>& c);

 private:
  void SetGunLocks();
  engine::GameObject* Gun(int number) const;  // null outside 1 to 3 or when unset
  GunAttributes* Attributes(int number) const;
  void Leave(const char* scene);
};
