// Damped following and inverse interpolation.

#include "platform/math/interpolation.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Drives the damping, inverse interpolation and wrapping helpers directly, without an engine. The
// damped follower keeps its state with the caller: it returns the new position and updates the
// velocity passed to it, so a loop must feed both back in. The other helpers hold no state and are
// checked against worked values.
TEST(InterpolationTest, SmoothDampSettlesWithoutOvershootAndKeepsToItsTimeAtAnyStep) {
  for (int steps_per_smooth_time : {50, 10, 5}) {
    // Steps of 0.005, 0.025 and 0.05 s: step number steps_per_smooth_time always falls at 0.25 s.
    const float dt = 0.25f / static_cast<float>(steps_per_smooth_time);
    float x = 0, v = 0;
    float previous = 0;
    float at_smooth_time = 0;
    for (int i = 1; i <= 8 * steps_per_smooth_time; ++i) {
      x = smooth_damp(x, 1, v, 0.25f, dt);
      ASSERT_GE(x, previous) << "dt " << dt;
      ASSERT_LE(x, 1.0f) << "dt " << dt;
      previous = x;
      if (i == steps_per_smooth_time) at_smooth_time = x;
    }
    // A critically damped spring covers 1 - 3/e^2 of the way in its smooth
    // time (omega = 2 / smooth time), whatever the step.
    EXPECT_NEAR(at_smooth_time, 1 - 3 * std::exp(-2.0f), 0.05f) << "dt " << dt;
    EXPECT_NEAR(x, 1.0f, 1e-3f) << "dt " << dt;
  }
}

TEST(InterpolationTest, SmoothDampEdgeCases) {
  float v = 3;
  EXPECT_EQ(smooth_damp(2, 5, v, 0.1f, 0), 2);   // no time passes
  EXPECT_EQ(smooth_damp(2, 5, v, 0, 0.02f), 5);  // no smoothing
  EXPECT_EQ(v, 0);
  v = 0;
  const float x = smooth_damp(0, 100, v, 1.0f, 0.02f, 2.0f);  // speed cap
  EXPECT_LE(x, 2.0f * 0.02f + 1e-5f);
  Vec3 vv(0);
  Vec3 p(0);
  for (int i = 0; i < 200; ++i) p = smooth_damp(p, Vec3(3, 0, -4), vv, 0.2f, 0.02f);
  EXPECT_NEAR(glm::length(p - Vec3(3, 0, -4)), 0.0f, 1e-3f);
  float av = 0;
  // The shorter turn is +20 degrees, so the result may pass 360 unwrapped.
  EXPECT_LT(smooth_damp_angle(350, 10, av, 0.1f, 0.02f), 360.0f + 10.0f);
  EXPECT_GT(av, 0);  // through 360, not back through 180
}

TEST(InterpolationTest, InverseLerpAndWrapping) {
  struct Case {
    float a, b, v, want;
  } cases[] = {
      {0, 10, 5, 0.5f}, {10, 0, 2.5f, 0.75f}, {0, 10, -1, 0}, {0, 10, 11, 1}, {3, 3, 3, 0}};
  // A reversed range works too: (2.5 - 10) / (0 - 10) = 0.75. Values outside clamp, and an empty
  // range gives 0.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(inverse_lerp(c.a, c.b, c.v), c.want);
  EXPECT_FLOAT_EQ(repeat(7.5f, 3), 1.5f);
  EXPECT_FLOAT_EQ(repeat(-0.5f, 3), 2.5f);
  EXPECT_FLOAT_EQ(ping_pong(4, 3), 2);
  EXPECT_FLOAT_EQ(smooth_step(0, 10, 0.5f), 5);
  EXPECT_FLOAT_EQ(lerp_unclamped(0, 10, 1.5f), 15);
}

}  // namespace
}  // namespace engine
