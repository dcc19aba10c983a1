#include "platform/camera/smooth_follow.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT_AS(SmoothFollow, "SmoothFollow");

void SmoothFollow::on_late_update() {
  GameObject* t = target.get();
  if (!t) return;
  const float dt = engine().clock().delta_time();
  Transform& self = transform();
  const Vec3 aim = t->transform().position();

  // Swing towards the target's heading and height; lerp clamps each factor,
  // so a large damping or a long frame lands on the wanted values at once.
  const float wanted_yaw = t->transform().euler_angles().y;
  const float wanted_height = aim.y + height;
  const float yaw = lerp_angle(self.euler_angles().y, wanted_yaw, rotation_damping * dt);
  const float camera_height = lerp(self.position().y, wanted_height, height_damping * dt);

  Vec3 position = aim - (quat_from_euler(Vec3(0, yaw, 0)) * kForward) * distance;
  position.y = camera_height;
  self.set_position(position);
  self.look_at(aim);
}

}  // namespace engine
