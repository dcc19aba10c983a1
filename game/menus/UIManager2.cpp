/*
 * Steps through the outfits with one index, character_counter, switching the matching object off
 * and on through Show. OnLeft and OnRight clamp the index and set the arrow buttons, so the arrow
 * at an end stays disabled until the other one is pressed. OnSelect turns the shown outfit's
 * ClothesStats into stored keys and only then starts the scene load, while OnBack loads the main
 * menu without storing anything. on_created logs faulty outfits but stops nothing.
 */
#include "game/menus/UIManager2.h"

#include <algorithm>
#include <string>

#include "game/menus/SceneLoading.h"
#include "game/mission/ClothesStats.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/ui/button.h"

ENGINE_REGISTER_COMPONENT(UIManager2);

namespace {
// The highest outfit index, not the count: the stepping runs from 0 to 3.
constexpr int kLastOutfit = 3;

void set_interactable(const engine::Ref<engine::Button>& b, bool on) {
  if (engine::Button* button = b.get()) button->interactable = on;
}
}  // namespace

void UIManager2::describe(engine::ClassBuilder<UIManager2>& c) {
  c.field("Left", &UIManager2::Left);
  c.field("Right", &UIManager2::Right);
  c.field("Select", &UIManager2::Select);
  c.field("Back", &UIManager2::Back);
  c.state("myAudio", &UIManager2::myAudio);
  c.field("Characters", &UIManager2::Characters);
  // asyncLevelLoad is a run-time handle with no scene form.
  c.state("character_counter", &UIManager2::character_counter);
  c.op("OnLeft", &UIManager2::OnLeft);
  c.op("OnRight", &UIManager2::OnRight);
  c.op("OnSelect", &UIManager2::OnSelect);
  c.op("OnBack", &UIManager2::OnBack);
}

void UIManager2::on_created() {
  // The soldier is dressed from all seven stored pieces: a short outfit
  // record is a fault of the scene, said once when it loads. Its missing
  // pieces count as not worn.
  for (std::size_t i = 0; i < Characters.size(); ++i) {
    engine::GameObject* o = Characters[i].get();
    const ClothesStats* stats = o ? o->get_component<ClothesStats>() : nullptr;
    // Reaching the branch below means stats was found, which implies that o is set too, so its
    // path can be read there.
    if (!stats) {
      engine::Log::error("UIManager2: outfit " + std::to_string(i) +
                         " has no object with a ClothesStats");
    } else if (static_cast<int>(stats->clothes.size()) < kPieces) {
      engine::Log::error("UIManager2: outfit " + std::to_string(i) + " (\"" + o->path() +
                         "\") lists " + std::to_string(stats->clothes.size()) +
                         " clothing pieces; " + std::to_string(kPieces) + " are needed");
    }
  }
  if (Characters.size() != kLastOutfit + 1)
    engine::Log::error("UIManager2: " + std::to_string(Characters.size()) +
                       " outfits on the screen; 4 are needed");
}

void UIManager2::on_start() {
  myAudio = game_object().get_component<engine::AudioSource>();
}

void UIManager2::Show(int index, bool active) {
  // The stepping clamps to kLastOutfit whatever the length of the list, so an index with no entry
  // has to be ignored here.
  if (index < 0 || index >= static_cast<int>(Characters.size())) return;
  if (engine::GameObject* o = Characters[index].get()) o->set_active(active);
}

void UIManager2::OnLeft() {
  Show(character_counter, false);
  // From outfit 1 this gives 0 and Left is disabled; from 0 the clamp turns -1 back into 0. The
  // old outfit is hidden before the index changes, or it would stay visible beside the new one.
  character_counter = std::clamp(character_counter - 1, 0, kLastOutfit);
  if (character_counter == 0) set_interactable(Left, false);
  Show(character_counter, true);
  set_interactable(Right, true);
}

void UIManager2::OnRight() {
  Show(character_counter, false);
  character_counter = std::clamp(character_counter + 1, 0, kLastOutfit);
  if (character_counter == kLastOutfit) set_interactable(Right, false);
  Show(character_counter, true);
  set_interactable(Left, true);
}

void UIManager2::OnSelect() {
  const ClothesStats* stats = nullptr;
  if (character_counter < static_cast<int>(Characters.size()))
    if (engine::GameObject* o = Characters[character_counter].get())
      stats = o->get_component<ClothesStats>();
  // Every piece is written, so pieces of an earlier outfit come off.
  engine::SettingsStore& store = engine().settings();
  for (int i = 0; i < kPieces; ++i) {
    // The size test comes before the read, so a list of 5 entries stores 0 for pieces 5 and 6.
    // Without a ClothesStats all seven are stored as 0.
    const bool worn = stats && i < static_cast<int>(stats->clothes.size()) && stats->clothes[i];
    store.set("Clothes" + std::to_string(i), worn ? 1 : 0);
  }
  start_routine(Loading(engine(), asyncLevelLoad, "LevelSelection"));
}

void UIManager2::OnBack() {
  start_routine(Loading(engine(), asyncLevelLoad, "MainMenu"));
}
