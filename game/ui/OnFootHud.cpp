#include "game/ui/OnFootHud.h"

#include "game/mission/GameManager.h"

ENGINE_REGISTER_COMPONENT(OnFootHud);

void OnFootHud::describe(engine::ClassBuilder<OnFootHud>& c) {
  c.field("widgets", &OnFootHud::widgets);
}

void OnFootHud::on_update() {
  const GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const engine::GameObject* body = gm->active_Player.get();
  // Before the first switch the soldier is played whether or not the
  // controller has named him yet.
  const bool on_foot = !body || body == gm->player.get();
  for (const auto& w : widgets)
    if (engine::GameObject* o = w.get(); o && o->active_self() != on_foot) o->set_active(on_foot);
}
