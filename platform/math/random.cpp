/*
 * Produces a repeatable stream of random numbers and shapes it into floats, whole numbers and
 * points. A seed is spread over four state words, and next_u32 advances them; the other draws are
 * built on it, directly or through value(). Because callers of Random share one state, an added or
 * removed draw shifts the results of later ones.
 */
#include "platform/math/random.h"

#include <cmath>

namespace engine {

namespace {
// Advances x in place, so two calls in a row on the same variable give different words.
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// k must be from 1 to 31, since a shift by 32 is undefined; the callers here use 7 and 11.
std::uint32_t rotl(std::uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomGenerator::reseed(std::uint64_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = splitmix64(x);
  const std::uint64_t b = splitmix64(x);
  s_ = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
        static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
  // An all-zero state would stay zero for ever; splitmix64 practically never
  // gives one, but the guard costs nothing.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t RandomGenerator::next_u32() {
  // The result and t must be taken before the state is mixed, because s_[1] is overwritten below.
  const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

float RandomGenerator::value() {
  // The largest draw is 16777215 / 16777216, which is still below 1.
  return static_cast<float>(next_u32() >> 8) * (1.0f / 16777216.0f);
}

float RandomGenerator::range(float min, float max) {
  // Takes one draw even when min equals max, whereas the whole-number version takes none for an
  // empty range.
  const float r = min + (max - min) * value();
  // Rounding can land on max for wide ranges; keep the half-open promise.
  return (r == max && max != min) ? min : r;
}

int RandomGenerator::range(int min, int max) {
  if (max <= min) return min;
  // Subtracting in 64 bits keeps the widest range from overflowing: the full int range gives
  // 4294967295, which still fits.
  const std::uint32_t span =
      static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min));
  // Lemire's multiply-and-reject: unbiased, one draw almost always.
  std::uint64_t m = static_cast<std::uint64_t>(next_u32()) * span;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  // The threshold is always below span, so this cheap test avoids the division in most cases. For
  // span 10 the threshold is 2^32 mod 10 = 6, and products whose low half is 0 to 5 are drawn
  // again.
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(next_u32()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  // The high half of the product is the pick, from 0 to span - 1.
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

// Points in the square outside the disc are thrown away, so about 79% of tries succeed. The number
// of draws taken therefore varies from call to call.
Vec2 RandomGenerator::inside_unit_circle() {
  for (;;) {
    const Vec2 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
    if (p.x * p.x + p.y * p.y < 1.0f) return p;
  }
}

Vec3 RandomGenerator::inside_unit_sphere() {
  for (;;) {
    const Vec3 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
    if (p.x * p.x + p.y * p.y + p.z * p.z < 1.0f) return p;
  }
}

Vec3 RandomGenerator::on_unit_sphere() {
  for (;;) {
    // Scaling a uniform point of the ball to length 1 keeps directions even; scaling points of the
    // whole cube would favour its corners.
    const Vec3 p = inside_unit_sphere();
    const float len2 = p.x * p.x + p.y * p.y + p.z * p.z;
    // Points very near the centre lose precision when scaled up.
    if (len2 > 1e-6f) return p / std::sqrt(len2);
  }
}

RandomGenerator& Random::generator() {
  // Built on the first call with the default seed, then shared by all of Random's functions.
  static RandomGenerator shared;
  return shared;
}

}  // namespace engine
