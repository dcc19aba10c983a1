#pragma once
// Two-dimensional gradient (Perlin) noise.
//
// perlin_noise(x, y) is a smooth function of the plane with values in [0, 1],
// about 0.5 on average, repeating every 256 units along each axis. It is
// fixed: the same point always gives the same value, on every machine, and it
// does not draw from the shared random generator. At whole-number points it
// is exactly 0.5, and its slope is bounded, so nearby points give nearby
// values.

namespace engine {

float perlin_noise(float x, float y);

}  // namespace engine
