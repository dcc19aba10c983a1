#include "platform/math/noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/math/checked_cast.h"
#include "platform/math/random.h"

namespace engine {

namespace {

// Lattice hash: a fixed shuffle of 0..255, made once from a fixed seed with
// our own generator so that it is the same everywhere.
struct Lattice {
  std::array<std::uint8_t, 512> perm{};
  Lattice() {
    RandomGenerator rng(0x9e71);
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i);
    for (int i = 255; i > 0; --i) std::swap(p[i], p[rng.range(0, i + 1)]);
    for (int i = 0; i < 512; ++i) perm[i] = p[i & 255];
  }
};

const Lattice& lattice() {
  static const Lattice l;
  return l;
}

// Eight gradient directions, all of length sqrt(2), so that the sum of the
// four corner terms stays within [-1, 1].
double gradient(std::uint8_t hash, double dx, double dy) {
  constexpr double r = 1.4142135623730951;
  switch (hash & 7) {
    case 0:
      return dx + dy;
    case 1:
      return -dx + dy;
    case 2:
      return dx - dy;
    case 3:
      return -dx - dy;
    case 4:
      return r * dx;
    case 5:
      return -r * dx;
    case 6:
      return r * dy;
    default:
      return -r * dy;
  }
}

// 6t^5 - 15t^4 + 10t^3: flat first and second derivatives at the cell edges.
double fade(double t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

}  // namespace

float perlin_noise(float x, float y) {
  const auto& perm = lattice().perm;
  const double fx = std::floor(static_cast<double>(x));
  const double fy = std::floor(static_cast<double>(y));
  const double dx = static_cast<double>(x) - fx;
  const double dy = static_cast<double>(y) - fy;
  // Cell coordinates wrap at 256; the modulo keeps negative cells in range.
  const int xi = static_cast<int>(saturating_cast<std::int64_t>(fx) & 255);
  const int yi = static_cast<int>(saturating_cast<std::int64_t>(fy) & 255);
  const std::uint8_t aa = perm[perm[xi] + yi];
  const std::uint8_t ab = perm[perm[xi] + yi + 1];
  const std::uint8_t ba = perm[perm[xi + 1] + yi];
  const std::uint8_t bb = perm[perm[xi + 1] + yi + 1];
  const double u = fade(dx);
  const double v = fade(dy);
  const double bottom =
      gradient(aa, dx, dy) + u * (gradient(ba, dx - 1, dy) - gradient(aa, dx, dy));
  const double top =
      gradient(ab, dx, dy - 1) + u * (gradient(bb, dx - 1, dy - 1) - gradient(ab, dx, dy - 1));
  const double n = bottom + v * (top - bottom);
  return static_cast<float>(std::clamp(0.5 + 0.5 * n, 0.0, 1.0));
}

}  // namespace engine
