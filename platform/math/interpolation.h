#pragma once
// Scalar and vector easing helpers that go with rotation.h: damped
// following, inverse interpolation and wrapping.

#include <limits>

#include "platform/math/rotation.h"

namespace engine {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Moves `current` towards `target` like a critically damped spring that
// settles in about `smooth_time` seconds, without overshooting the target.
// `velocity` carries the spring's speed from one call to the next (start it
// at 0). The speed is capped at `max_speed` units per second. A smooth time
// at or below 0 jumps to the target; a delta time at or below 0 changes
// nothing.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float delta_time,
                  float max_speed = kInfinity);
Vec3 smooth_damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time,
                 float delta_time, float max_speed = kInfinity);
// As smooth_damp for angles in degrees, along the shorter arc.
float smooth_damp_angle(float current, float target, float& velocity, float smooth_time,
                        float delta_time, float max_speed = kInfinity);

// Where `value` lies between a and b: 0 at a, 1 at b, clamped to 0..1; 0 when
// a equals b.
float inverse_lerp(float a, float b, float value);
float lerp_unclamped(float a, float b, float t);
Vec3 lerp_unclamped(const Vec3& a, const Vec3& b, float t);
// Hermite ease from 0 at t = 0 to 1 at t = 1 (t clamped).
float smooth_step(float from, float to, float t);
// t wrapped into [0, length); length must be greater than 0.
float repeat(float t, float length);
// t bounced between 0 and length.
float ping_pong(float t, float length);

}  // namespace engine
