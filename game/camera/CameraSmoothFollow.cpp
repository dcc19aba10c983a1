#include "game/camera/CameraSmoothFollow.h"

#include "game/mission/CamStats.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

ENGINE_REGISTER_COMPONENT(CameraSmoothFollow);

namespace {
// Only the default layer blocks the view: the soldier, triggers' helpers and
// everything a scene puts on other layers never pull the camera in.
constexpr std::uint32_t kLineOfSightMask = 1u << 0;
}  // namespace

void CameraSmoothFollow::describe(engine::ClassBuilder<CameraSmoothFollow>& c) {
  c.field("target", &CameraSmoothFollow::target);
  c.field("distance", &CameraSmoothFollow::distance);
  c.field("height", &CameraSmoothFollow::height);
  c.field("damping", &CameraSmoothFollow::damping);
  c.field("smoothRotation", &CameraSmoothFollow::smoothRotation);
  c.field("followBehind", &CameraSmoothFollow::followBehind);
  c.field("rotationDamping", &CameraSmoothFollow::rotationDamping);
  c.field("groundClearance", &CameraSmoothFollow::groundClearance);
  c.state("followStats", &CameraSmoothFollow::followStats);
}

void CameraSmoothFollow::on_start() {
  engine::GameObject* t = target.get();
  followStats = t ? t->get_component<CamStats>() : nullptr;
  if (CamStats* stats = followStats.get()) {
    distance = stats->distance;
    height = stats->height;
    damping = stats->heightDamping;
  }
}

void CameraSmoothFollow::on_fixed_update() {
  engine::GameObject* t = target.get();
  if (!t) return;
  const float dt = engine::Time::fixed_delta_time();
  const engine::Transform& aim = t->transform();
  engine::Transform& self = transform();
  const engine::Vec3 target_position = aim.position();
  const engine::Vec3 target_up = aim.up();

  const engine::Vec3 wanted =
      aim.transform_point(engine::Vec3(0, height, followBehind ? -distance : distance));
  // lerp clamps its factor: a damping of one step or more lands on `wanted`.
  const engine::Vec3 position = engine::lerp(self.position(), wanted, dt * damping);
  self.set_position(position);

  if (smoothRotation) {
    const engine::Quat look = engine::look_rotation(target_position - position, target_up);
    self.set_rotation(engine::slerp(self.rotation(), look, dt * rotationDamping));
  } else {
    self.look_at(target_position, target_up);
  }

  // Against the line from the target to where the camera wants to be, not to
  // where it is, so a wall is met before the camera has swung into it.
  engine::RaycastHit hit;
  engine::PhysicsWorld& world = engine().service<engine::PhysicsWorld>();
  if (world.linecast(target_position, wanted, &hit, kLineOfSightMask)) self.set_position(hit.point);

  // Clear of the ground below, looked for from a little above the camera so
  // that a camera already at the surface still finds it.
  if (groundClearance > 0) {
    constexpr float kLookFrom = 3;
    const engine::Vec3 at = self.position();
    if (world.raycast(at + engine::Vec3(0, kLookFrom, 0), engine::Vec3(0, -1, 0),
                      kLookFrom + groundClearance, &hit, kLineOfSightMask) &&
        at.y < hit.point.y + groundClearance) {
      self.set_position(engine::Vec3(at.x, hit.point.y + groundClearance, at.z));
      if (!smoothRotation) self.look_at(target_position, target_up);
    }
  }
}
