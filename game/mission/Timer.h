#pragma once
// The level's countdown, in scaled game time, shown on a slider. It is made
// stopped; the interface starts it with 300 s when the intro ends, and with
// 60 s when more time is granted. Running out ends the mission as lost.
//
// `timeLeft` goes below 0 by at most one frame's step when the time runs out,
// and stays there; exactly 0 is not yet a time-out.

#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {
class Slider;
}

class Timer : public engine::Component {
 public:
  float timeLeft = 300;                    // seconds
  bool stop = true;                        // while set, the countdown does nothing
  engine::Ref<engine::Slider> timeSlider;  // shows timeLeft; its range is set on the scene

  void StartTimer(float from);
  void on_update() override;

  static void describe(engine::ClassBuilder<Timer>& c);

 private:
  float minutes = 0;  // whole minutes of timeLeft
  float seconds = 0;  // whole seconds within the minute, 0 to 59
  std::string minuteText;
  std::string secondsText;
  float totalTime = 0;  // what the countdown was last started with
  bool callOnce = true;
};
