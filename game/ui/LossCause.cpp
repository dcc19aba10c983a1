/*
 * While the component updates, it picks the cause text from the mission's health and timer and
 * writes it to the label if it differs.
 */
#include "game/ui/LossCause.h"

#include "game/mission/GameManager.h"
#include "game/mission/Timer.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(LossCause);

void LossCause::describe(engine::ClassBuilder<LossCause>& c) {
  c.field("text", &LossCause::text);
  c.field("killedText", &LossCause::killedText);
  c.field("timeText", &LossCause::timeText);
}

void LossCause::on_update() {
  const GameManager* gm = GameManager::instance.get();
  engine::Text* t = text.get();
  if (!gm || !t) return;
  const Timer* timer = gm->TimerRef.get();
  // Health is the first cause: a player killed as the time ran out was killed.
  const std::string& cause = gm->playerHealth <= 0          ? killedText
                             : timer && timer->timeLeft < 0 ? timeText
                                                            : t->text;
  // When neither cause holds, `cause` refers to the label's own text, so the comparison is equal
  // and the label stays as it was. A time left of exactly 0 does not count as run out.
  if (t->text != cause) t->set_text(cause);
}
