/*
 * Copies the live mission's player health into a label, touching the text only when the rounded
 * number changes.
 */
#include "game/ui/HudHealth.h"

#include <cmath>
#include <string>

#include "game/mission/GameManager.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(HudHealth);

void HudHealth::describe(engine::ClassBuilder<HudHealth>& c) {
  c.field("text", &HudHealth::text);
  c.state("shown", &HudHealth::shown);
}

void HudHealth::on_update() {
  const GameManager* gm = GameManager::instance.get();
  engine::Text* t = text.get();
  if (!gm || !t) return;
  // The result is never below 0, so the initial `shown` of -1 forces a write on the first usable
  // frame.
  const int health = gm->playerHealth > 0 ? static_cast<int>(std::ceil(gm->playerHealth)) : 0;
  if (health == shown) return;
  shown = health;
  t->set_text(std::to_string(health));
}
