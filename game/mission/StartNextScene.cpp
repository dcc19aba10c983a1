/*
 * Waits inside a routine, so on_start returns at once, then requests the menu as an asynchronous
 * load.
 */
#include "game/mission/StartNextScene.h"

#include "platform/core/engine.h"
#include "platform/time/routine.h"

ENGINE_REGISTER_COMPONENT(StartNextScene);

namespace {
// The engine is held by reference across the wait, so it must outlive the routine.
engine::Routine LoadMainMenuAfter(engine::Engine& engine, float seconds) {
  co_await engine::wait_seconds(seconds);
  engine.load_scene_async("MainMenu");
}
}  // namespace

void StartNextScene::on_start() {
  start_routine(LoadMainMenuAfter(engine(), mPlaySceneInSeconds));
}
