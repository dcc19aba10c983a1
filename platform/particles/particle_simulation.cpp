#include "platform/particles/particle_simulation.h"

#include "platform/core/engine.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics_world.h"

namespace engine {

void ParticleSimulation::rebuild(Engine& engine) {
  systems_.clear();
  engine.find_objects_of_type(found_);
  for (ParticleSystem* c : found_)
    if (c->is_live()) systems_.emplace_back(c);
  dirty_ = false;
}

void ParticleSimulation::fixed_step(Engine& engine, float dt) {
  if (dirty_) rebuild(engine);
  // Casts need the physics world only when something collides; it is not
  // made just for particles that never do.
  PhysicsWorld* world = engine.find_service<PhysicsWorld>();
  // Each system reports its hits before the next one moves, so a report that
  // stops or removes another system takes effect at once. The list itself
  // is not changed during the walk.
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    ParticleSystem* p = systems_[i].get();
    if (!p || !p->is_live()) continue;
    p->simulate(dt, world);
    if (systems_[i].get() && p->is_live()) p->deliver_hits();
  }
}

}  // namespace engine
