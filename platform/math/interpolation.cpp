/*
 * Eases scalars, vectors and angles from frame to frame, with stateless helpers for interpolation
 * and wrapping. The damped functions keep no state of their own: the caller owns `velocity` and
 * must pass the same variable back on each step. The angle version turns its target into a nearby
 * plain number and hands it to the scalar spring.
 */
#include "platform/math/interpolation.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The spring's decay over one step, as a rational approximation of
// exp(-omega * dt) that is accurate to well under a percent for the step
// lengths a game uses and never goes negative.
float decay(float omega, float dt) {
  // x is the step measured in spring time. At x = 1 this gives 1 / 2.715 = 0.3683, against exp(-1)
  // = 0.3679.
  const float x = omega * dt;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

float smooth_damp(float current, float target, float& velocity, float smooth_time, float delta_time,
                  float max_speed) {
  if (delta_time <= 0) return current;
  if (smooth_time <= 0) {
    velocity = 0;
    return target;
  }
  const float omega = 2.0f / smooth_time;
  const float e = decay(omega, delta_time);
  float change = current - target;
  // The speed cap works by limiting the distance the spring sees. With max_speed 10 and
  // smooth_time 0.5, a gap of 100 is treated as 5, so the goal lies 5 units ahead of current. An
  // infinite max_speed leaves the gap as it is.
  const float max_change = max_speed * smooth_time;
  change = std::clamp(change, -max_change, max_change);
  const float goal = current - change;
  const float temp = (velocity + omega * change) * delta_time;
  velocity = (velocity - omega * temp) * e;
  float out = goal + (change + temp) * e;
  // Never pass the target: a spring that would overshoot stops on it.
  if ((target - current > 0) == (out > target)) {
    // Also reached when current already equals target: both tests are then false, so any leftover
    // velocity is dropped.
    out = target;
    velocity = 0;
  }
  return out;
}

Vec3 smooth_damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time,
                 float delta_time, float max_speed) {
  if (delta_time <= 0) return current;
  if (smooth_time <= 0) {
    velocity = Vec3(0);
    return target;
  }
  const float omega = 2.0f / smooth_time;
  const float e = decay(omega, delta_time);
  Vec3 change = current - target;
  const float max_change = max_speed * smooth_time;
  const float len = glm::length(change);
  if (len > max_change) change *= max_change / len;
  const Vec3 goal = current - change;
  const Vec3 temp = (velocity + omega * change) * delta_time;
  velocity = (velocity - omega * temp) * e;
  Vec3 out = goal + (change + temp) * e;
  // A positive dot product means that out lies beyond the target as seen from current, the vector
  // form of the scalar overshoot test.
  if (glm::dot(target - current, out - target) > 0) {
    out = target;
    velocity = Vec3(0);
  }
  return out;
}

float smooth_damp_angle(float current, float target, float& velocity, float smooth_time,
                        float delta_time, float max_speed) {
  // From 350 to 10 the difference is 20, so the spring heads for 370. The result is not wrapped
  // and can leave 0..360.
  return smooth_damp(current, current + delta_angle(current, target), velocity, smooth_time,
                     delta_time, max_speed);
}

float inverse_lerp(float a, float b, float value) {
  // Equal ends would divide by zero. Reversed ends work: a = 10, b = 0, value = 2.5 gives 0.75.
  if (a == b) return 0;
  return clamp01((value - a) / (b - a));
}

float lerp_unclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
Vec3 lerp_unclamped(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * t;
}

float smooth_step(float from, float to, float t) {
  t = clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return from + (to - from) * t;
}

float repeat(float t, float length) {
  // floor rather than truncation makes negative t wrap upwards: t = -1 with length 3 gives 2. The
  // clamp catches rounding just outside the range.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float ping_pong(float t, float length) {
  // One full bounce is twice the length: t = 5 with length 3 stays 5, then gives 3 - |5 - 3| = 1.
  t = repeat(t, length * 2.0f);
  return length - std::abs(t - length);
}

}  // namespace engine
