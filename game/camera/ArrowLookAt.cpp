#include "game/camera/ArrowLookAt.h"

#include "game/mission/GameManager.h"
#include "platform/core/game_object.h"

ENGINE_REGISTER_COMPONENT(ArrowLookAt);

void ArrowLookAt::describe(engine::ClassBuilder<ArrowLookAt>& c) {
  c.field("target", &ArrowLookAt::target);
}

void ArrowLookAt::on_update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || gm->gameOver) return;
  const int index = gm->current_Objective;
  // The mission controller keeps the index in range while the mission runs;
  // an arrow in a scene whose list is short simply waits.
  if (index < 0 || index >= static_cast<int>(gm->objectives.size())) return;
  target = gm->objectives[static_cast<std::size_t>(index)];
  if (engine::GameObject* t = target.get()) transform().look_at(t->transform().position());
}
