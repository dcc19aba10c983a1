// The fade layer's timeline: requests in order, scaled game time.

#include "platform/render/fade_layer.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/time/routine.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class FadeLayerTest : public testing::EngineTest {
 protected:
  FadeLayer& fade() { return engine().service<FadeLayer>(); }
  // Steps 0.05 s frames until the game clock reaches `t` seconds after `t0`.
  void until(double t0, double t) {
    while (engine().clock().time() < t0 + t - 1e-9) engine().step(0.05f);
  }
};

// Starts the switch's fade-back: 1.25 s of game time later, uncover over 1 s.
class Switcher : public Component {
 public:
  void run() {
    engine().service<FadeLayer>().fade_out(1);
    start_routine([](Ref<Switcher> self) -> Routine {
      co_await wait_seconds(1.25f);
      if (self) self->engine().service<FadeLayer>().fade_in(1);
    }(Ref<Switcher>(this)));
  }
};

TEST_F(FadeLayerTest, SwitchTimelineIsBlackAtOneSecondAndClearAtTwoAndAQuarter) {
  auto* sw = engine().create_object("UI").add_component<Switcher>();
  frames(3, 0.05f);
  const double t0 = engine().clock().time();
  sw->run();
  struct Point {
    double t;
    float opacity;
  };
  for (const Point& p : {Point{0, 0}, Point{0.5, 0.5f}, Point{1.0, 1}, Point{1.25, 1},
                         Point{1.75, 0.5f}, Point{2.25, 0}, Point{3, 0}}) {
    until(t0, p.t);
    EXPECT_NEAR(fade().opacity(), p.opacity, 1e-4) << "at " << p.t;
  }
  EXPECT_FALSE(fade().busy());
}

TEST_F(FadeLayerTest, RequestsRunOneAfterAnotherAndStandStillWhilePaused) {
  frames(1, 0.05f);
  const double t0 = engine().clock().time();
  fade().fade_out(1);
  fade().fade_in(0.5f);  // waits for the first
  until(t0, 0.5);
  EXPECT_NEAR(fade().opacity(), 0.5f, 1e-4);
  until(t0, 1.25);
  EXPECT_NEAR(fade().opacity(), 0.5f, 1e-4);  // half-way back
  engine().clock().set_time_scale(0);
  engine().run_frames(20, 0.05f);
  EXPECT_NEAR(fade().opacity(), 0.5f, 1e-4);
  engine().clock().set_time_scale(1);
  until(t0, 1.5);
  EXPECT_NEAR(fade().opacity(), 0.0f, 1e-4);
}

TEST_F(FadeLayerTest, ZeroDurationIsImmediateAndAFadeFromHalfwayTakesItsFullTime) {
  frames(1, 0.05f);
  fade().fade_out(0);
  frames(1, 0.05f);
  EXPECT_EQ(fade().opacity(), 1.0f);
  fade().fade_in(1);
  const double t0 = engine().clock().time();
  until(t0, 0.5);
  fade().fade_out(1);  // queued behind the fade-in, which ends at 1 s
  until(t0, 1.0);
  EXPECT_NEAR(fade().opacity(), 0.0f, 1e-4);
  until(t0, 1.5);
  EXPECT_NEAR(fade().opacity(), 0.5f, 1e-4);
}

}  // namespace
}  // namespace engine
