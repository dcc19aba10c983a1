#pragma once
// Damage from bullets fired as particles (the plane's guns): sits on the
// particle system and, for each hit report of its particles, deals `damage`
// once to what was hit, however many particles of that report struck it.
// "Enemy" (lower-case tags matter) damages the ground soldier's
// EnemyFireGrounded, "car" the target car's CarDamage. The optional
// `hitEffect` moves to the first particle's impact point and plays on every
// report, damage or not.

#include <vector>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/particles/particle_hit.h"

namespace engine {
class ParticleSystem;
}

class BulletScript : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<BulletScript>& c);

  void on_start() override;
  void on_particle_hit(const engine::ParticleHit& hit) override;

  float damage = 0;                           // per hit report
  engine::Ref<engine::GameObject> hitEffect;  // optional; has a particle system

 private:
  engine::Ref<engine::ParticleSystem> part;  // the system on this object
  // The last report's events; its capacity is kept, so steady fire allocates nothing.
  std::vector<engine::ParticleCollisionEvent> collisionEvents;
};
