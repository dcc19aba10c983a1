#include "platform/particles/remains.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Remains);

void Remains::on_start() {
  if (!prefab) return;
  if (GameObject* left =
          engine().instantiate(prefab, transform().position(), transform().rotation()))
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
