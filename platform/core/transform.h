#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// World values are derived from the parent chain on request, so they are
// always current; nothing is cached that could go stale.

#include <cstdint>

#include "platform/math/rotation.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& game_object() const { return owner_; }
  Transform* parent() const;

  // Relative to the parent (or the world for a root object).
  const Vec3& local_position() const { return local_position_; }
  const Quat& local_rotation() const { return local_rotation_; }
  const Vec3& local_scale() const { return local_scale_; }
  void set_local_position(const Vec3& p);
  void set_local_rotation(const Quat& q);
  void set_local_scale(const Vec3& s);
  Vec3 local_euler_angles() const { return euler_from_quat(local_rotation_); }
  void set_local_euler_angles(const Vec3& degrees) { set_local_rotation(quat_from_euler(degrees)); }

  // In world space.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossy_scale() const;
  void set_position(const Vec3& p);
  void set_rotation(const Quat& q);
  void set_position_and_rotation(const Vec3& p, const Quat& q);
  Vec3 euler_angles() const { return euler_from_quat(rotation()); }
  void set_euler_angles(const Vec3& degrees) { set_rotation(quat_from_euler(degrees)); }

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  // Turns so that forward points at `target` (a world point), with up as
  // close to `up` as it can be.
  void look_at(const Vec3& target, const Vec3& up = kUp);
  void translate(const Vec3& delta_world) { set_position(position() + delta_world); }
  // Rotates by Euler angles in degrees about the object's own axes.
  void rotate_local(const Vec3& degrees) {
    set_local_rotation(local_rotation_ * quat_from_euler(degrees));
  }

  // Point and direction conversions (directions ignore scale).
  Vec3 transform_point(const Vec3& local) const;
  Vec3 inverse_transform_point(const Vec3& world) const;
  Vec3 transform_direction(const Vec3& local) const { return rotation() * local; }
  Vec3 inverse_transform_direction(const Vec3& world) const;

  // Bumped on every change of this transform's own values. Systems that
  // mirror transforms (physics bodies) compare it to see code-made moves.
  std::uint32_t change_count() const { return change_count_; }

 private:
  GameObject& owner_;
  Vec3 local_position_{0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1};
  std::uint32_t change_count_ = 0;
};

}  // namespace engine
