#include "platform/ui/back_key.h"

#include <algorithm>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BackKey);

namespace {

template <class T>
T* live(const GameObject& o) {
  T* c = o.get_component<T>();
  return c && c->is_live() ? c : nullptr;
}

// The last live BackKey in drawing order under `o` (children are drawn over
// their parents, later siblings over earlier ones).
BackKey* topmost_under(const GameObject& o) {
  if (!o.active_in_hierarchy()) return nullptr;
  BackKey* found = live<BackKey>(o);
  for (const GameObject* child : o.children())
    if (BackKey* k = topmost_under(*child)) found = k;
  return found;
}

}  // namespace

GameObject* press_back(Engine& engine) {
  // Outermost canvases in drawing order, as the renderer draws them.
  std::vector<const Canvas*> canvases;
  for (const Canvas* c : engine.find_objects_of_type<Canvas>()) {
    if (!c->is_live() || !c->game_object().active_in_hierarchy()) continue;
    bool nested = false;
    for (const GameObject* up = c->game_object().parent(); up && !nested; up = up->parent())
      nested = live<Canvas>(*up) != nullptr;
    if (!nested) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sorting_order < b->sorting_order;
  });
  BackKey* top = nullptr;
  for (const Canvas* c : canvases)
    if (BackKey* k = topmost_under(c->game_object())) top = k;
  if (!top) return nullptr;
  GameObject* owner = &top->game_object();
  if (Button* b = top->button.get(); b && b->game_object().active_in_hierarchy()) b->click();
  return owner;
}

}  // namespace engine
