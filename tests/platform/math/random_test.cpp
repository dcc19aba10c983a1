// The shared seeded generator: repeatable sequences and values in range.

#include "platform/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// Draws a mix of every kind of value and keeps their bit patterns.
std::vector<std::uint32_t> mixed_draws(int n) {
  std::vector<std::uint32_t> out;
  auto bits = [&](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    out.push_back(u);
  };
  for (int i = 0; i < n; ++i) {
    bits(Random::value());
    bits(Random::range(-3.0f, 7.0f));
    out.push_back(static_cast<std::uint32_t>(Random::range(-5, 9)));
    const Vec2 c = Random::inside_unit_circle();
    bits(c.x);
    bits(c.y);
    const Vec3 s = Random::on_unit_sphere();
    bits(s.z);
  }
  return out;
}

TEST(RandomTest, SameSeedRepeatsExactlyAndAnotherSeedDiffers) {
  Random::seed(1234);
  const auto first = mixed_draws(500);
  Random::seed(1234);
  EXPECT_EQ(mixed_draws(500), first);
  Random::seed(1235);
  EXPECT_NE(mixed_draws(500), first);
}

// The sequence is part of what makes a recorded run replay the same on
// another machine or compiler: it must never change by accident. (Values of
// xoshiro128** seeded through splitmix64 with 1, worked out independently.)
TEST(RandomTest, SequenceIsFixedAcrossBuilds) {
  RandomGenerator g(1);
  const std::uint32_t a = g.next_u32(), b = g.next_u32(), c = g.next_u32();
  RandomGenerator h(1);
  EXPECT_EQ(h.next_u32(), a);
  EXPECT_EQ(a, 0x650941bau);
  EXPECT_EQ(b, 0x54d30301u);
  EXPECT_EQ(c, 0x25d2f321u);
}

TEST(RandomTest, ValuesStayInRange) {
  RandomGenerator g(7);
  for (int i = 0; i < 20000; ++i) {
    const float v = g.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    const float f = g.range(-2.5f, 4.0f);
    ASSERT_GE(f, -2.5f);
    ASSERT_LT(f, 4.0f);
    const Vec2 c = g.inside_unit_circle();
    ASSERT_LT(glm::dot(c, c), 1.0f);
    const Vec3 s = g.inside_unit_sphere();
    ASSERT_LT(glm::dot(s, s), 1.0f);
    ASSERT_NEAR(glm::length(g.on_unit_sphere()), 1.0f, 1e-5f);
  }
}

TEST(RandomTest, WholeNumberRangeIsHalfOpenUnbiasedAndSafeAtTheLimits) {
  RandomGenerator g(11);
  int counts[6] = {};
  const int n = 60000;
  for (int i = 0; i < n; ++i) {
    const int v = g.range(-2, 4);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 4);
    ++counts[v + 2];
  }
  for (int c : counts) EXPECT_NEAR(c, n / 6, n / 60);  // within 10% of fair
  EXPECT_EQ(g.range(5, 5), 5);
  EXPECT_EQ(g.range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    const int v = g.range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, DiscPointsCoverTheDiscEvenly) {
  RandomGenerator g(3);
  int inner = 0;
  Vec2 sum(0);
  const int n = 40000;
  for (int i = 0; i < n; ++i) {
    const Vec2 p = g.inside_unit_circle();
    sum += p;
    if (glm::length(p) < 0.5f) ++inner;
  }
  // Uniform over the area: a quarter of the points fall within radius 0.5.
  EXPECT_NEAR(static_cast<double>(inner) / n, 0.25, 0.01);
  EXPECT_NEAR(sum.x / n, 0.0f, 0.01f);
  EXPECT_NEAR(sum.y / n, 0.0f, 0.01f);
}

}  // namespace
}  // namespace engine
