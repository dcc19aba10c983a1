#pragma once
// Axes and Euler angles, one convention for the whole game.
//
// Space: +Y is up, +Z is forward, +X is right. Rotations follow the right-hand
// rule about each axis, so a positive yaw turns forward towards right and a
// positive pitch tilts forward downwards (an upward tilt of 10 degrees reads
// back as pitch 350).
//
// Euler angles are in degrees, stored as (pitch about X, yaw about Y, roll
// about Z). A rotation built from them applies roll first, then pitch, then
// yaw: q = yaw * pitch * roll. Reading angles back gives each in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};

inline Quat identity_rotation() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees (x = pitch, y = yaw, z = roll).
Quat quat_from_euler(const Vec3& degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 euler_from_quat(const Quat& q);
// Rotation whose forward is `forward` and whose up is as close to `up` as it
// can be. A zero forward gives the identity.
Quat look_rotation(const Vec3& forward, const Vec3& up = kUp);
// Rotation of `degrees` about `axis`.
Quat angle_axis(float degrees, const Vec3& axis);

// Wraps an angle in degrees into [0, 360).
float wrap_degrees(float degrees);
// Signed shortest difference from `from` to `to` in degrees, in (-180, 180].
float delta_angle(float from, float to);
// Interpolates angles in degrees along the shorter arc; t is clamped to 0..1.
float lerp_angle(float from, float to, float t);

float lerp(float a, float b, float t);  // t clamped to 0..1
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Quat slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
float move_towards(float current, float target, float max_delta);
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta);
Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees);
float angle_between(const Quat& a, const Quat& b);  // degrees
float angle_between(const Vec3& a, const Vec3& b);  // degrees, 0..180
// Unit vector or zero for a (near) zero input.
Vec3 normalized(const Vec3& v);
float clamp01(float v);

}  // namespace engine
