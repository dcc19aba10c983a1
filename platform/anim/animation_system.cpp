#include "platform/anim/animation_system.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace engine {

void AnimationSystem::rebuild(Engine& engine) {
  animators_.clear();
  engine.find_objects_of_type(found_);
  for (Animator* c : found_)
    if (c->is_live()) animators_.emplace_back(c);
  dirty_ = false;
}

void AnimationSystem::animate(Engine& engine, float dt) {
  if (dirty_) rebuild(engine);
  // Animation events may enable or remove animators; the list is not changed
  // during the walk (changes mark it dirty for the next frame) and each entry
  // is checked before it runs.
  for (std::size_t i = 0; i < animators_.size(); ++i)
    if (Animator* a = animators_[i].get(); a && a->is_live()) a->evaluate(dt);
}

}  // namespace engine
