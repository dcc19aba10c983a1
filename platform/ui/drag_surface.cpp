/*
 * Passes the drag events this surface receives on to the drag handlers of other listed objects.
 * Each of the three callbacks first converts the event once with `scaled`, then hands the same
 * copy to every target through `forward`.
 */
#include "platform/ui/drag_surface.h"

#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(DragSurface);

template <class F>
void DragSurface::forward(F&& deliver) {
  if (!is_live()) return;
  // The list is copied so that a handler may change `onDrag` while the loop runs.
  for (const Ref<GameObject>& t : std::vector<Ref<GameObject>>(on_drag_targets)) {
    GameObject* o = t.get();
    // The surface's own object already has the event.
    if (!o || o == &game_object()) continue;
    for (const Ref<Component>& c : EventSystem::live_handlers<DragHandler>(*o))
      if (auto* h = dynamic_cast<DragHandler*>(c.get()); h && c->is_live()) deliver(*h);
  }
}

PointerEvent DragSurface::scaled(const PointerEvent& e) const {
  PointerEvent out = e;
  if (!reference_units) return out;
  const RectTransform* rt = game_object().get_component<RectTransform>();
  const float scale = rt ? rt->scale_factor() : 1.0f;
  // With a scale of 1.5, a movement of 30 screen pixels is sent as 20. Only `delta` is converted,
  // positions stay in screen pixels, and a scale of zero leaves the event as it came.
  if (scale > 0) out.delta = e.delta / scale;
  return out;
}

void DragSurface::on_begin_drag(const PointerEvent& e) {
  const PointerEvent s = scaled(e);
  forward([&](DragHandler& h) { h.on_begin_drag(s); });
}

void DragSurface::on_drag(const PointerEvent& e) {
  const PointerEvent s = scaled(e);
  forward([&](DragHandler& h) { h.on_drag(s); });
}

void DragSurface::on_end_drag(const PointerEvent& e) {
  const PointerEvent s = scaled(e);
  forward([&](DragHandler& h) { h.on_end_drag(s); });
}

}  // namespace engine
