#include "platform/particles/remains.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/math/rotation.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Remains);

namespace {

// The first fixed surface straight below `from` within `reach` metres. A
// body in the way is looked through by leaving its layer out of the cast;
// one on the layer of the fixed world (0) cannot be, and gives no ground.
bool ground_below(PhysicsWorld& world, Vec3 from, float reach, Vec3& at) {
  // A little above the effect, so that a burst on the ground finds it.
  from.y += 0.1f;
  reach += 0.1f;
  std::uint32_t mask = ~0u;
  for (int tries = 0; tries < 4; ++tries) {
    RaycastHit hit;
    if (!world.raycast(from, Vec3(0, -1, 0), reach, &hit, mask)) return false;
    if (!hit.rigidbody) {
      at = hit.point;
      return true;
    }
    const int layer = hit.game_object ? hit.game_object->layer() : 0;
    if (layer == 0) return false;
    mask &= ~(1u << layer);
  }
  return false;
}

}  // namespace

void Remains::on_start() {
  if (!prefab) return;
  Vec3 at = transform().position();
  Quat facing = transform().rotation();
  if (onGround) {
    if (!ground_below(engine().service<PhysicsWorld>(), at, groundReach, at)) return;
    Vec3 ahead = transform().forward();
    ahead.y = 0;
    facing = glm::length(ahead) > 1e-4f ? look_rotation(glm::normalize(ahead)) : Quat(1, 0, 0, 0);
  }
  if (GameObject* left = engine().instantiate(prefab, at, facing))
    engine().destroy(*left, std::max(seconds, 0.0f));
}

}  // namespace engine

#include "platform/math/rotation.h"
#include "platform/physics/collision.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ImpactEffect);

void ImpactEffect::show(const Vec3& at, const Vec3& facing) {
  if (spent_ || !prefab) return;
  spent_ = true;
  const Vec3 dir = glm::length(facing) > 1e-6f ? facing : -transform().forward();
  if (GameObject* burst = engine().instantiate(prefab, at, look_rotation(dir)))
    engine().destroy(*burst, std::max(seconds, 0.0f));
}

void ImpactEffect::on_trigger_enter(Collider&) {
  show(transform().position(), -transform().forward());
}

void ImpactEffect::on_collision_enter(const Collision& collision) {
  show(collision.point, collision.normal);
}

}  // namespace engine
