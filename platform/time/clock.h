#pragma once
// The game clock. Scaled game time counts from the start of the application
// (not of the scene) and stands still while the time scale is 0. Real time
// counts the frames' unscaled lengths: in a headless run that is the length
// each frame was given, so runs repeat exactly.

#include <cstdint>

namespace engine {

class Clock {
 public:
  // Fixed physics step length in seconds of scaled time.
  static constexpr float kFixedStep = 0.02f;
  // At most this much scaled time is simulated in one frame, so one long
  // frame (a debugger stop, a slow load) cannot make the fixed steps spiral.
  static constexpr float kMaxFrameStep = 1.0f / 3.0f;

  double time() const { return time_; }             // scaled, seconds since start
  double real_time() const { return real_time_; }   // unscaled, seconds since start
  float delta_time() const { return delta_time_; }  // scaled length of this frame
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  float fixed_delta_time() const { return kFixedStep; }
  double fixed_time() const { return fixed_time_; }
  float time_scale() const { return time_scale_; }
  // Values below 0 are taken as 0. Takes effect from the next frame.
  void set_time_scale(float scale) { time_scale_ = scale > 0.0f ? scale : 0.0f; }
  std::uint64_t frame_count() const { return frame_count_; }
  bool in_fixed_step() const { return in_fixed_step_; }
  // How far scaled time has run past the last fixed step, in steps (0..1):
  // where the renderer draws moving bodies between their last two poses.
  double fixed_step_fraction() const { return accumulator_ / kFixedStep; }

  // Starts a frame of `real_dt` seconds; returns how many fixed steps fall
  // due in it (already capped).
  int begin_frame(float real_dt);
  // Marks the start and end of one fixed step.
  void begin_fixed_step();
  void end_fixed_step() { in_fixed_step_ = false; }

 private:
  double time_ = 0;
  double real_time_ = 0;
  double fixed_time_ = 0;
  double accumulator_ = 0;
  float delta_time_ = 0;
  float unscaled_delta_time_ = 0;
  float time_scale_ = 1;
  std::uint64_t frame_count_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace engine
