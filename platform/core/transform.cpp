/*
 * Converts between an object's local values and world space by recursing through its parents.
 * World setters turn their argument into a local value and go through the local setters, which are
 * what raise change_count_. A parent's move therefore changes a child's world values without
 * touching the child's own count.
 */
#include "platform/core/transform.h"

#include "platform/core/game_object.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

void Transform::set_local_position(const Vec3& p) {
  local_position_ = p;
  ++change_count_;
}
void Transform::set_local_rotation(const Quat& q) {
  // Normalizing here keeps repeated small turns from drifting away from unit length.
  local_rotation_ = glm::normalize(q);
  ++change_count_;
}
void Transform::set_local_scale(const Vec3& s) {
  local_scale_ = s;
  ++change_count_;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transform_point(local_position_) : local_position_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? glm::normalize(p->rotation() * local_rotation_) : local_rotation_;
}

// Multiplies scales axis by axis and ignores rotations between the levels, so it is approximate
// under a rotated parent with uneven scale.
Vec3 Transform::lossy_scale() const {
  const Transform* p = parent();
  return p ? p->lossy_scale() * local_scale_ : local_scale_;
}

void Transform::set_position(const Vec3& p) {
  const Transform* par = parent();
  set_local_position(par ? par->inverse_transform_point(p) : p);
}

void Transform::set_rotation(const Quat& q) {
  const Transform* par = parent();
  // World rotation is parent * local, so local is the parent's inverse * q, in that order.
  set_local_rotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::set_position_and_rotation(const Vec3& p, const Quat& q) {
  set_position(p);
  set_rotation(q);
}

void Transform::look_at(const Vec3& target, const Vec3& up) {
  const Vec3 dir = target - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
  if (glm::dot(dir, dir) < 1e-12f) return;
  set_rotation(look_rotation(dir, up));
}

Vec3 Transform::transform_point(const Vec3& local) const {
  // Scale, then rotate, then move: point (1, 0, 0) with scale 2, no rotation and position (5, 0,
  // 0) gives (7, 0, 0).
  const Vec3 in_parent = local_position_ + local_rotation_ * (local_scale_ * local);
  const Transform* p = parent();
  return p ? p->transform_point(in_parent) : in_parent;
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
  const Transform* p = parent();
  // Undoes transform_point in reverse, outermost parent first: 7 - 5 = 2, then 2 / 2 = 1.
  const Vec3 in_parent = p ? p->inverse_transform_point(world) : world;
  const Vec3 unrotated = glm::inverse(local_rotation_) * (in_parent - local_position_);
  // A zero scale cannot be undone; that axis yields 0 instead of infinity or NaN.
  const auto safe_div = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  return {safe_div(unrotated.x, local_scale_.x), safe_div(unrotated.y, local_scale_.y),
          safe_div(unrotated.z, local_scale_.z)};
}

Vec3 Transform::inverse_transform_direction(const Vec3& world) const {
  return glm::inverse(rotation()) * world;
}

}  // namespace engine
