/*
 * Turns each frame's real length into scaled time and a count of due fixed steps, carrying the
 * remainder over.
 */
#include "platform/time/clock.h"

#include <algorithm>

namespace engine {

int Clock::begin_frame(float real_dt) {
  real_dt = std::max(real_dt, 0.0f);
  ++frame_count_;
  unscaled_delta_time_ = real_dt;
  real_time_ += real_dt;
  // Capped after scaling: at scale 1, a 0.5 s frame adds 1/3 s here but 0.5 s to real time.
  delta_time_ = std::min(real_dt * time_scale_, kMaxFrameStep);
  time_ += delta_time_;
  accumulator_ += delta_time_;
  // A tiny tolerance keeps 0.02 + 0.02 + ... from missing a step to rounding.
  int steps = 0;
  while (accumulator_ + 1e-9 >= kFixedStep) {
    accumulator_ -= kFixedStep;
    ++steps;
  }
  // The tolerance can leave a tiny negative remainder, which would make fixed_step_fraction
  // negative.
  if (accumulator_ < 0) accumulator_ = 0;
  return steps;
}

void Clock::begin_fixed_step() {
  fixed_time_ += kFixedStep;
  in_fixed_step_ = true;
}

}  // namespace engine
