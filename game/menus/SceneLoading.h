#pragma once
// The scene-load routine every screen leaves its scene through: it asks for
// the scene by name, keeps the load's handle in the screen's
// `asyncLevelLoad`, and waits until the load is done. The new scene then
// replaces the screen, which ends the routine with its controller. The old
// scene keeps running meanwhile; a loading panel, where a screen shows one,
// is the only feedback and stays until the scene goes.

#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/time/routine.h"

namespace engine {
class Engine;
struct SceneLoad;
}  // namespace engine

// `panel`, when given, is shown as the routine's first step (the level
// screen's form). Start it on the controller: start_routine(Loading(...)).
engine::Routine Loading(engine::Engine& engine, std::shared_ptr<engine::SceneLoad>& asyncLevelLoad,
                        std::string LevelName, engine::Ref<engine::GameObject> panel = {});
