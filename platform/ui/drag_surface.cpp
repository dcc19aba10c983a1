#include "platform/ui/drag_surface.h"

#include "platform/ui/event_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(DragSurface);

template <class F>
void DragSurface::forward(F&& deliver) {
  if (!is_live()) return;
  for (const Ref<GameObject>& t : std::vector<Ref<GameObject>>(on_drag_targets)) {
    GameObject* o = t.get();
    // The surface's own object already has the event.
    if (!o || o == &game_object()) continue;
    for (const Ref<Component>& c : EventSystem::live_handlers<DragHandler>(*o))
      if (auto* h = dynamic_cast<DragHandler*>(c.get()); h && c->is_live()) deliver(*h);
  }
}

void DragSurface::on_begin_drag(const PointerEvent& e) {
  forward([&](DragHandler& h) { h.on_begin_drag(e); });
}

void DragSurface::on_drag(const PointerEvent& e) {
  forward([&](DragHandler& h) { h.on_drag(e); });
}

void DragSurface::on_end_drag(const PointerEvent& e) {
  forward([&](DragHandler& h) { h.on_end_drag(e); });
}

}  // namespace engine
