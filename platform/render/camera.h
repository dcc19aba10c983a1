#pragma once
// A perspective camera looking along its object's forward axis (+Z), with
// its object's up as the screen's up.
//
// Screen points are in pixels of the Screen (screen.h), origin at the
// bottom-left corner, x to the right, y upwards. For world_to_screen_point
// the returned z is the point's depth: its distance in front of the camera
// along the view axis (negative behind the camera, where x and y mirror).

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/ray.h"
#include "platform/math/rotation.h"

namespace engine {

class Camera : public Component {
 public:
  float field_of_view = 60;  // vertical, degrees
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000;

  // The screen's width over its height.
  float aspect() const;
  Vec3 world_to_screen_point(const Vec3& world) const;
  // The ray from the near plane through a screen point (x, y in pixels; z is
  // ignored).
  Ray screen_point_to_ray(const Vec3& screen_point) const;
  Ray screen_point_to_ray(const Vec2& screen_point) const {
    return screen_point_to_ray(Vec3(screen_point, 0));
  }
  // The point at depth `screen_point.z` in front of the camera under a
  // screen point: the inverse of world_to_screen_point.
  Vec3 screen_to_world_point(const Vec3& screen_point) const;

  // The main camera of the current engine: the first live camera on an
  // object tagged "MainCamera", else the first live camera; null if none.
  static Camera* main();

  static void describe(ClassBuilder<Camera>& c) {
    c.field("fieldOfView", &Camera::field_of_view);
    c.field("nearClipPlane", &Camera::near_clip_plane);
    c.field("farClipPlane", &Camera::far_clip_plane);
  }

 private:
  // Half the view's height and width at depth 1.
  Vec2 half_extent() const;
};

}  // namespace engine
