/*
 * Converts between Euler angles, quaternions and direction vectors, and steps or blends angles,
 * vectors and rotations. Public angles are in degrees and become radians only at the calls into
 * glm and the trigonometric functions. Building and reading Euler angles must agree on one
 * multiplication order, so a change to either needs the matching change in the other. Much of the
 * rest leans on normalized, wrap_degrees and clamp01 for its edge cases.
 */
#include "platform/math/rotation.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

Quat angle_axis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDegToRad, normalized(axis));
}

Quat quat_from_euler(const Vec3& degrees) {
  const Quat pitch = glm::angleAxis(degrees.x * kDegToRad, kRight);
  const Quat yaw = glm::angleAxis(degrees.y * kDegToRad, kUp);
  const Quat roll = glm::angleAxis(degrees.z * kDegToRad, kForward);
  return glm::normalize(yaw * pitch * roll);
}

Vec3 euler_from_quat(const Quat& q) {
  // M = Ry * Rx * Rz; glm matrices are indexed [column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push the matrix entry slightly past 1, where asin would give NaN.
  const float sin_pitch = std::clamp(-m[2][1], -1.0f, 1.0f);
  float pitch = std::asin(sin_pitch);
  float yaw, roll;
  // The limit is reached at a pitch of about 89.74 degrees. Beyond it both atan2 arguments for
  // yaw, and both for roll, shrink towards 0 and stop being reliable.
  if (std::abs(sin_pitch) < 0.99999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis.
    yaw = std::atan2(-m[0][2], m[0][0]);
    // Only the combined turn can be recovered, and yaw takes it all: pitch 90, yaw 50, roll 20
    // reads back as pitch 90, yaw 30, roll 0.
    roll = 0;
  }
  return {wrap_degrees(pitch * kRadToDeg), wrap_degrees(yaw * kRadToDeg),
          wrap_degrees(roll * kRadToDeg)};
}

// Builds three square axes, with right = up x forward, and turns them into a quaternion. Forward
// is kept exactly and up gives way.
Quat look_rotation(const Vec3& forward, const Vec3& up) {
  const Vec3 z = normalized(forward);
  if (z == Vec3(0)) return identity_rotation();
  Vec3 x = glm::cross(up, z);
  // A zero up also ends here. The fallback axis is chosen by z.y so that it is never nearly
  // parallel to forward itself.
  if (glm::dot(x, x) < 1e-12f) {
    // Forward is parallel to up: pick any right that is square to forward.
    x = glm::cross(std::abs(z.y) < 0.9f ? kUp : kForward, z);
  }
  x = glm::normalize(x);
  // z and x are already unit length and square to each other, so y needs no normalizing.
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float wrap_degrees(float degrees) {
  // fmod keeps the sign of its input: -30 stays -30 and becomes 330 on the next line.
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which must read as 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

float delta_angle(float from, float to) {
  // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20. Exactly 180 stays positive.
  float d = wrap_degrees(to - from);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerp_angle(float from, float to, float t) {
  return from + delta_angle(from, to) * clamp01(t);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

float move_towards(float current, float target, float max_delta) {
  // Returning target itself ends the motion exactly, with no rounding error left and no swinging
  // around it.
  if (std::abs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  if (len <= max_delta || len == 0.0f) return target;
  return current + d / len * max_delta;
}

float angle_between(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. The dot is the
  // cosine of half the angle, hence the doubling below: 0.7071 gives 90 degrees.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

float angle_between(const Vec3& a, const Vec3& b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRadToDeg;
}

Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees) {
  const float angle = angle_between(from, to);
  // Avoids dividing by zero below. For rotations 90 degrees apart and a limit of 30, the slerp
  // fraction is 1/3.
  if (angle == 0.0f) return to;
  return glm::slerp(from, to, std::min(1.0f, max_degrees / angle));
}

Vec3 normalized(const Vec3& v) {
  const float len = glm::length(v);
  // look_rotation relies on the exact zero returned for short vectors to detect a missing
  // direction.
  return len > 1e-5f ? v / len : Vec3(0);
}

}  // namespace engine
