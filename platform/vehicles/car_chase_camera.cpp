#include "platform/vehicles/car_chase_camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace engine {

namespace {

// The car's heading on the horizontal plane, degrees; its forward axis
// projected flat (a car on its nose keeps the last heading it had).
bool flat_heading(const Transform& car, float* yaw) {
  const Vec3 f = car.forward();
  if (std::abs(f.x) + std::abs(f.z) < 1e-4f) return false;
  *yaw = glm::degrees(std::atan2(f.x, f.z));
  return true;
}

}  // namespace

void CarChaseCamera::place(float yaw, float camera_height) {
  const Vec3 aim = target->transform().position();
  Vec3 position = aim - (quat_from_euler(Vec3(0, yaw, 0)) * kForward) * distance;
  position.y = camera_height;
  transform().set_position(position);
  transform().look_at(aim + Vec3(0, look_height, 0));
}

void CarChaseCamera::on_enabled() {
  GameObject* t = target.get();
  if (!t) return;
  float yaw = transform().euler_angles().y;
  flat_heading(t->transform(), &yaw);
  place(yaw, t->transform().position().y + height);
}

void CarChaseCamera::on_late_update() {
  GameObject* t = target.get();
  if (!t) return;
  const float dt = engine().clock().delta_time();
  const Transform& self = transform();
  // The camera's own heading: from it to the car, flat.
  const Vec3 to_car = t->transform().position() - self.position();
  float yaw = self.euler_angles().y;
  if (std::abs(to_car.x) + std::abs(to_car.z) > 1e-4f)
    yaw = glm::degrees(std::atan2(to_car.x, to_car.z));
  float wanted = yaw;
  flat_heading(t->transform(), &wanted);
  yaw = lerp_angle(yaw, wanted, rotation_damping * dt);
  const float camera_height =
      lerp(self.position().y, t->transform().position().y + height, height_damping * dt);
  place(yaw, camera_height);
}

}  // namespace engine
