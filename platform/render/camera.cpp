#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/screen.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera);

float Camera::aspect() const {
  const Vec2 s = engine().service<Screen>().size();
  return s.x / s.y;
}

Vec2 Camera::half_extent() const {
  // A field of view outside (0, 180) from a scene file would give infinite
  // or negative extents; keep it in a usable range.
  const float fov = std::clamp(field_of_view, 0.01f, 179.0f);
  const float h = std::tan(glm::radians(fov) * 0.5f);
  return Vec2(h * aspect(), h);
}

Vec3 Camera::world_to_screen_point(const Vec3& world) const {
  const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  const Vec2 size = engine().service<Screen>().size();
  const Vec2 half = half_extent();
  const float z = local.z;
  // A point in the camera's own plane has no place on the screen; put it
  // far off rather than divide by zero.
  const float d = std::fabs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z;
  const Vec2 ndc(local.x / (d * half.x), local.y / (d * half.y));
  return Vec3((ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, z);
}

Vec3 Camera::screen_to_world_point(const Vec3& sp) const {
  const Vec2 size = engine().service<Screen>().size();
  const Vec2 half = half_extent();
  const Vec2 ndc(sp.x / size.x * 2 - 1, sp.y / size.y * 2 - 1);
  const Vec3 local(ndc.x * half.x * sp.z, ndc.y * half.y * sp.z, sp.z);
  return transform().position() + transform().rotation() * local;
}

Ray Camera::screen_point_to_ray(const Vec3& sp) const {
  const Vec3 near_point = screen_to_world_point(Vec3(sp.x, sp.y, near_clip_plane));
  const Vec3 far_point = screen_to_world_point(Vec3(sp.x, sp.y, near_clip_plane + 1));
  return Ray{near_point, normalized(far_point - near_point)};
}

Camera* Camera::main() {
  if (!Engine::has_current()) return nullptr;
  Engine& e = Engine::current();
  // Asked many times a frame: the lists keep their storage.
  thread_local std::vector<GameObject*> tagged;
  thread_local std::vector<Camera*> cameras;
  e.find_with_tag("MainCamera", tagged);
  for (GameObject* o : tagged)
    for (const auto& c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->is_live()) return cam;
  e.find_objects_of_type(cameras);
  for (Camera* c : cameras)
    if (c->is_live()) return c;
  return nullptr;
}

}  // namespace engine
