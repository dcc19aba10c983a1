#pragma once
// Brings a shipped level to where the soldier is under the player's
// control, in a window, as a player would: the stored level chosen, the
// story and mission dialogs confirmed, the intro played out. The intro is
// stepped without drawing (nothing is on screen but the camera's glide), so
// that a window test or a benchmark reaches play in a few seconds even
// under the software renderer. Header-only: the window tests and the render
// benchmark share it.

#include <string>

#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "platform/ui/widget_driver.h"

namespace engine::testing {

// One frame of 1/60 s in the window: events, the engine's step (drawing
// included), the swap.
inline void window_frame(Engine& game, Window& window, float dt = 1.0f / 60) {
  window.pump_events();
  game.step(dt);
  window.present();
}

// `level` is 0-based, as stored. Returns an error, or empty once the
// soldier's controls show.
inline std::string start_level(Engine& game, Window& window, int level) {
  game.settings().set("CurrentLevel", level);
  if (std::string error = game.load_scene_now("GamePlay"); !error.empty()) return error;
  for (int i = 0; i < 3; ++i) window_frame(game, window);
  if (GameObject* story = game.find_by_path("Canvas/StoryDialog"); story && story->active_self()) {
    if (std::string error = WidgetDriver::click(game, "Canvas/StoryDialog/StoryOK"); !error.empty())
      return error;
    for (int i = 0; i < 3; ++i) window_frame(game, window);
  }
  if (std::string error = WidgetDriver::click(game, "Canvas/MissionDialog/MissionOK");
      !error.empty())
    return error;
  window_frame(game, window);
  SceneRenderer& renderer = game.service<SceneRenderer>();
  renderer.attach(nullptr);
  GameObject* controls = game.find_by_path("Canvas/PlayerControls/SelectGun");
  for (int i = 0; i < 60 * 13 && !(controls && controls->active_in_hierarchy()); ++i)
    game.step(1.0f / 60);
  renderer.attach(&window);
  if (!controls || !controls->active_in_hierarchy()) return "the intro did not end";
  return {};
}

// From the start of a level with a rally ring (levels 4, 5, 7, ...): walks
// up the road to the ring (stepped without drawing), closes its dialog and
// draws the uzi from the weapon wheel. Returns an error, or empty.
inline std::string arm_at_camp(Engine& game, Window& window) {
  VirtualInput& input = game.service<VirtualInput>();
  input.set_axis("Vertical1", 1);
  GameObject* zone = game.find_by_path("Canvas/ZoneDialog");
  SceneRenderer& renderer = game.service<SceneRenderer>();
  renderer.attach(nullptr);
  for (int i = 0; i < 20 * 30 && zone && !zone->active_self(); ++i) game.step(1.0f / 20);
  renderer.attach(&window);
  input.set_axis("Vertical1", 0);
  if (!zone || !zone->active_self()) return "the rally ring was not reached";
  for (const char* path : {"Canvas/ZoneDialog/Close", "Canvas/PlayerControls/SelectGun",
                           "Canvas/PlayerControls/WeaponWheel/Slot0"}) {
    if (std::string error = WidgetDriver::click(game, path); !error.empty()) return error;
    for (int i = 0; i < 2; ++i) window_frame(game, window);
  }
  return {};
}

}  // namespace engine::testing
