#include "game/menus/SceneLoading.h"

#include "platform/core/engine.h"

engine::Routine Loading(engine::Engine& engine, std::shared_ptr<engine::SceneLoad>& asyncLevelLoad,
                        std::string LevelName, engine::Ref<engine::GameObject> panel) {
  if (engine::GameObject* p = panel.get()) p->set_active(true);
  asyncLevelLoad = engine.load_scene_async(LevelName);
  // The handle lives in the controller, which owns this routine.
  co_await engine::wait_until([&asyncLevelLoad] { return asyncLevelLoad && asyncLevelLoad->done; });
}
