/*
 * Counts timeLeft down once per frame and derives the minute and second texts and the slider value
 * from it. StartTimer arms the count; on_update runs it until it drops below zero, then stops
 * itself and reports a loss to the mission controller.
 */
#include "game/mission/Timer.h"

#include <algorithm>
#include <cmath>

#include "game/mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/ui/slider.h"

ENGINE_REGISTER_COMPONENT(Timer);

void Timer::describe(engine::ClassBuilder<Timer>& c) {
  c.field("timeLeft", &Timer::timeLeft);
  c.field("stop", &Timer::stop);
  c.field("timeSlider", &Timer::timeSlider);
  // What the countdown works out for itself.
  c.state("minutes", &Timer::minutes);
  c.state("seconds", &Timer::seconds);
  c.state("minuteText", &Timer::minuteText);
  c.state("secondsText", &Timer::secondsText);
  c.state("totalTime", &Timer::totalTime);
  c.state("callOnce", &Timer::callOnce);
  c.op("StartTimer", &Timer::StartTimer);
}

void Timer::StartTimer(float from) {
  // Clearing `stop` also revives a countdown that has already run out.
  stop = false;
  timeLeft = from;
  totalTime = from;
}

namespace {
// Two digits below 10 ("04"), plain decimals otherwise ("12", "300").
std::string two_digits(float whole) {
  const long n = std::lround(whole);
  return std::string(whole < 10 ? "0" : "").append(std::to_string(n));
}
}  // namespace

void Timer::on_update() {
  if (stop) return;
  timeLeft -= engine::Time::delta_time();
  // Flooring splits the time: 125.4 s gives 2 minutes and 5 seconds, shown as "02" and "05".
  minutes = std::floor(timeLeft / 60);
  seconds = std::min(std::floor(std::fmod(timeLeft, 60.0f)), 59.0f);
  // Minutes go negative on the first frame that takes timeLeft below 0.
  if (minutes < 0) {
    minutes = 0;
    seconds = 0;
    // Later frames now return at the top, so each run reports its loss only once.
    stop = true;
    if (GameManager* gm = GameManager::instance.get()) {
      gm->gameOver = true;
      gm->GameOver(false);
    }
  }
  minuteText = two_digits(minutes);
  secondsText = two_digits(seconds);
  if (timeSlider) timeSlider->set_value(timeLeft);
}
