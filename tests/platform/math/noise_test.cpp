// Perlin noise: values in 0..1, smooth, fixed.

#include "platform/math/noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(NoiseTest, ValuesLieInZeroToOneAndSpreadOverTheRange) {
  float lo = 1, hi = 0;
  double sum = 0;
  int n = 0;
  for (float x = -300.0f; x < 300.0f; x += 0.37f)
    for (float y = -20.0f; y < 20.0f; y += 0.53f) {
      const float v = perlin_noise(x, y);
      ASSERT_GE(v, 0.0f) << x << "," << y;
      ASSERT_LE(v, 1.0f) << x << "," << y;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
      ++n;
    }
  EXPECT_LT(lo, 0.15f);
  EXPECT_GT(hi, 0.85f);
  EXPECT_NEAR(sum / n, 0.5, 0.03);
}

TEST(NoiseTest, IsContinuousAcrossCellEdgesAndRepeatable) {
  // The steepest change over a tiny step bounds the slope, including across
  // whole-number cell edges and into negative cells.
  const float h = 1e-3f;
  float steepest = 0;
  for (float x = -5.0f; x < 5.0f; x += 0.0625f)
    for (float y = -5.0f; y < 5.0f; y += 0.25f) {
      const float v = perlin_noise(x, y);
      steepest = std::max(steepest, std::abs(perlin_noise(x + h, y) - v) / h);
      steepest = std::max(steepest, std::abs(perlin_noise(x, y + h) - v) / h);
      ASSERT_EQ(perlin_noise(x, y), v);
    }
  EXPECT_LT(steepest, 3.0f);
  EXPECT_GT(steepest, 0.1f);  // and it is not flat
  EXPECT_EQ(perlin_noise(3, -4), 0.5f);
}

}  // namespace
}  // namespace engine
