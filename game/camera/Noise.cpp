/*
 * The point advances before it is sampled: speed 2 over a 0.02 s step adds 0.04 to both axes.
 */
#include "game/camera/Noise.h"

#include "platform/core/engine.h"
#include "platform/math/noise.h"
#include "platform/math/random.h"

Noise::Noise(float speed_) : speed(speed_) {
  const float x = engine::Random::value();
  const float y = engine::Random::value();
  seed = engine::Vec2(x, y);
}

float Noise::Next() {
  seed += engine::Vec2(1, 1) * (speed * engine::Time::delta_time());
  return engine::perlin_noise(seed.x, seed.y) * 2 - 1;
}
