#pragma once
// The engine service that runs animators in the frame's animate phase: every
// live Animator, in scene order (depth first through the objects, as in the
// scene file), once per frame.

#include <vector>

#include "platform/core/handle.h"
#include "platform/core/subsystem.h"

namespace engine {

class Animator;

class AnimationSystem : public Subsystem {
 public:
  explicit AnimationSystem(Engine&) {}
  void animate(Engine& engine, float dt) override;
  void scene_unloading(Engine&) override { dirty_ = true; }

  // Called by animators when they go live or stop being live; the scene
  // order is worked out again before the next walk.
  void mark_dirty() { dirty_ = true; }
  std::size_t animator_count() const { return animators_.size(); }

 private:
  void rebuild(Engine& engine);
  std::vector<Ref<Animator>> animators_;
  std::vector<Animator*> found_;  // scratch of rebuild(), kept for its capacity
  bool dirty_ = true;
};

}  // namespace engine
