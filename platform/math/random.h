#pragma once
// The engine's random numbers: one seeded generator for the whole game, so a
// headless run with the same seed and the same inputs repeats exactly.
//
// The generator is xoshiro128** (32-bit state words, period 2^128 - 1), seeded
// through splitmix64. Every draw is made with our own integer arithmetic and
// plain float operations, never with the standard library's distributions,
// whose results differ between library implementations.
//
// All game code runs on the main thread; the generator is not locked.

#include <array>
#include <cstdint>

#include "platform/math/rotation.h"

namespace engine {

// A generator of its own, for code that wants a stream independent of the
// shared one (tests, tools). Same algorithms as Random.
class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed = kDefaultSeed) { reseed(seed); }
  static constexpr std::uint64_t kDefaultSeed = 0x5eed;

  void reseed(std::uint64_t seed);
  std::uint32_t next_u32();
  // Uniform in [0, 1): 24 random bits, so every value is exact in a float.
  float value();
  // Uniform in [min, max) (or (max, min] when max < min); min when equal.
  float range(float min, float max);
  // Uniform whole number in [min, max): max itself is never drawn, which suits
  // picking an index. min when max <= min. Unbiased.
  int range(int min, int max);
  // Uniform inside the unit disc (length < 1), by rejection.
  Vec2 inside_unit_circle();
  // Uniform inside the unit ball (length < 1), by rejection.
  Vec3 inside_unit_sphere();
  // Uniform on the unit sphere (length 1).
  Vec3 on_unit_sphere();

 private:
  std::array<std::uint32_t, 4> s_{};
};

// The shared generator. Seeded with RandomGenerator::kDefaultSeed at start-up;
// Random::seed restarts the sequence.
class Random {
 public:
  static RandomGenerator& generator();
  static void seed(std::uint64_t seed) { generator().reseed(seed); }
  static float value() { return generator().value(); }
  static float range(float min, float max) { return generator().range(min, max); }
  static int range(int min, int max) { return generator().range(min, max); }
  static Vec2 inside_unit_circle() { return generator().inside_unit_circle(); }
  static Vec3 inside_unit_sphere() { return generator().inside_unit_sphere(); }
  static Vec3 on_unit_sphere() { return generator().on_unit_sphere(); }
};

}  // namespace engine
