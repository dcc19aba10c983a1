/*
 * Each frame the component goes from GameManager::instance to its Timer, rounds the time left up,
 * and rewrites the label only when that whole number differs from `shown`. The colour is chosen
 * separately on each such frame, because it can change while the number stays the same.
 */
#include "game/ui/HudCountdown.h"

#include <cmath>

#include "game/mission/GameManager.h"
#include "game/mission/Timer.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(HudCountdown);

void HudCountdown::describe(engine::ClassBuilder<HudCountdown>& c) {
  c.field("text", &HudCountdown::text);
  c.field("warnBelow", &HudCountdown::warnBelow);
  c.field("warnColor", &HudCountdown::warnColor);
  c.field("normalColor", &HudCountdown::normalColor);
  c.state("shown", &HudCountdown::shown);
}

std::string HudCountdown::Format(float seconds_left) {
  // Rounding comes before the split, so 59.2 becomes 60 and reads "1:00", and 4.1 becomes 5 and
  // reads "0:05".
  const long whole = seconds_left > 0 ? static_cast<long>(std::ceil(seconds_left)) : 0;
  const long s = whole % 60;
  return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void HudCountdown::on_update() {
  GameManager* gm = GameManager::instance.get();
  const Timer* timer = gm ? gm->TimerRef.get() : nullptr;
  engine::Text* t = text.get();
  if (!timer || !t) return;
  const float left = timer->timeLeft;
  const int whole = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
  if (whole != shown) {
    shown = whole;
    t->set_text(Format(left));
  }
  // A stopped timer takes the normal colour at any value.
  t->color = !timer->stop && left < warnBelow ? warnColor : normalColor;
}
