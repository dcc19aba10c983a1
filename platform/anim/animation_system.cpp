#include "platform/anim/animation_system.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace engine {

namespace {
void collect(const GameObject& o, std::vector<Ref<Animator>>& out) {
  if (!o.active_in_hierarchy()) return;
  for (const auto& c : o.components())
    if (auto* a = dynamic_cast<Animator*>(c.get()); a && a->is_live()) out.emplace_back(a);
  for (const GameObject* child : o.children()) collect(*child, out);
}
}  // namespace

void AnimationSystem::rebuild(Engine& engine) {
  animators_.clear();
  for (const GameObject* root : engine.roots()) collect(*root, animators_);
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
