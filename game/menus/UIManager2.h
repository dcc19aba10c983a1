#pragma once
// The outfit screen: one of four outfits shown on a display figure, stepped
// through with the left and right buttons (stopping at the ends). Selecting
// stores which of the soldier's seven clothing pieces the shown outfit wears
// ("Clothes0" to "Clothes6") and goes on to the level screen; back returns
// to the main menu. It makes no sound and shows no loading panel.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class AudioSource;
class Button;
struct SceneLoad;
}  // namespace engine

class UIManager2 : public engine::Component {
 public:
  // Clothing pieces every outfit record must list.
  static constexpr int kPieces = 7;

  engine::Ref<engine::Button> Left;
  engine::Ref<engine::Button> Right;
  engine::Ref<engine::Button> Select;  // its click calls OnSelect; nothing reads it
  engine::Ref<engine::Button> Back;    // its click calls OnBack; nothing reads it

 private:
  engine::Ref<engine::AudioSource> myAudio;  // looked up; this screen plays nothing

 public:
  std::vector<engine::Ref<engine::GameObject>> Characters;  // four outfits with ClothesStats
  std::shared_ptr<engine::SceneLoad> asyncLevelLoad;

 private:
  int character_counter = 0;  // the shown outfit, 0 to 3

 public:
  void on_created() override;
  void on_start() override;

  void OnLeft();
  void OnRight();
  void OnSelect();
  void OnBack();

  static void describe(engine::ClassBuilder<UIManager2>& c);

 private:
  void Show(int index, bool active);
};
