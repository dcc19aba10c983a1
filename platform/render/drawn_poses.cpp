#include "platform/render/drawn_poses.h"

#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"

namespace engine {
namespace {

std::uint64_t key(const Handle& h) {
  return h.index | (std::uint64_t{h.generation} << 32);
}

}  // namespace

void DrawnPoses::fixed_step(Engine& engine, float) {
  ++step_;
  for (RigidBody* body : engine.find_objects_of_type<RigidBody>()) {
    if (!body->is_live() || !body->interpolate()) continue;
    const Transform& t = body->transform();
    auto [it, fresh] = poses_.try_emplace(key(body->game_object().handle()));
    Pose& p = it->second;
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    // A body seen for the first time, or missed in a step, starts still.
    const bool continues = !fresh && p.step + 1 == step_;
    p.previous_position = continues ? p.position : pos;
    p.previous_rotation = continues ? p.rotation : rot;
    p.position = pos;
    p.rotation = rot;
    p.step = step_;
  }
  // Forget bodies that were not seen in this step (removed, disabled).
  for (auto it = poses_.begin(); it != poses_.end();)
    it = it->second.step == step_ ? std::next(it) : poses_.erase(it);
}

bool DrawnPoses::drawn_pose(const GameObject& object, float fraction, Vec3& position,
                            Quat& rotation) const {
  auto it = poses_.find(key(object.handle()));
  if (it == poses_.end()) return false;
  const Pose& p = it->second;
  const Transform& t = object.transform();
  // Moved by code after the step: draw it where it is now.
  if (glm::length(t.position() - p.position) > 1e-4f) return false;
  position = glm::mix(p.previous_position, p.position, fraction);
  rotation = glm::slerp(p.previous_rotation, p.rotation, fraction);
  return true;
}

}  // namespace engine
