#pragma once
// The engine service that advances particle systems: every live
// ParticleSystem, in scene order (depth first through the objects), once per
// fixed step, after the physics step so that sweeps see this step's poses.

#include <vector>

#include "platform/core/handle.h"
#include "platform/core/subsystem.h"

namespace engine {

class ParticleSystem;

class ParticleSimulation : public Subsystem {
 public:
  explicit ParticleSimulation(Engine&) {}
  int order() const override { return 100; }
  void fixed_step(Engine& engine, float dt) override;
  void scene_unloading(Engine&) override { dirty_ = true; }

  // Called by systems when they go live or stop being live.
  void mark_dirty() { dirty_ = true; }
  std::size_t system_count() const { return systems_.size(); }

 private:
  void rebuild(Engine& engine);
  std::vector<Ref<ParticleSystem>> systems_;
  std::vector<ParticleSystem*> found_;  // scratch of rebuild(), kept for its capacity
  bool dirty_ = true;
};

}  // namespace engine
