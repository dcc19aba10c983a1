#pragma once
// The full-screen black fade, one per game (an engine service, so it lives
// across scene loads): engine.service<FadeLayer>().
//
// fade_out(s) covers the screen in black over s seconds; fade_in(s) uncovers
// it over s seconds. Requests run one after another in the order made: a
// request made while another runs starts when that one ends. Each request
// moves the opacity linearly from wherever it is when the request starts to
// its end value, so a request from a half-covered screen still takes its full
// duration.
//
// Timing: the fade follows scaled game time, so it stands still while the
// game is paused. A request made during a frame starts at that frame's game
// time, and the opacity is brought up to date in the animate phase (phase 5
// of the frame, after per-frame callbacks, delayed calls and routines) and
// whenever a request is made: a
// fade_out(1) asked for at time t reads 1 from the first frame at t + 1 on.

#include <deque>

#include "platform/core/subsystem.h"

namespace engine {

class FadeLayer : public Subsystem {
 public:
  explicit FadeLayer(Engine& engine) : engine_(engine) {}

  void fade_out(float seconds) { request(1.0f, seconds); }
  void fade_in(float seconds) { request(0.0f, seconds); }

  // 0 clear, 1 black; as of the last update (see above).
  float opacity() const { return opacity_; }
  // A request is running or waiting.
  bool busy() const { return !requests_.empty(); }

  void animate(Engine& engine, float dt) override;

 private:
  struct Request {
    float target;
    double duration;
    double start = -1;  // game time it began, or -1 while it waits
    float from = 0;
  };
  void request(float target, float seconds);
  void update(double now);

  Engine& engine_;
  std::deque<Request> requests_;
  float opacity_ = 0;
  double last_end_ = 0;  // game time the last finished request ended
};

}  // namespace engine
