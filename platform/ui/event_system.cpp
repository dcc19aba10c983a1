/*
 * Turns queued pointer input into callbacks on widgets. The feeding calls only append to a queue;
 * `input` drains it once per frame in arrival order and passes each event to `down`, `move` or
 * `up`. A press finds its widget by hit test and stores it in `pointers_`, and later events of
 * that pointer go to the stored widget without a new search. Handlers run in the middle of all
 * this and may hide or destroy widgets, so targets are held as refs and state is updated before
 * handlers are called.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace engine {
namespace {

bool catches_pointer(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (!c->is_live()) continue;
    if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
      // A graphic with the flag off does not end the search: a live handler further along on the
      // same object still makes it catch the pointer.
      if (g->raycast_target) return true;
    } else if (dynamic_cast<const PointerHandler*>(c.get()) ||
               dynamic_cast<const DragHandler*>(c.get())) {
      return true;
    }
  }
  return false;
}

bool has_handler(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->is_live() &&
        (dynamic_cast<const PointerHandler*>(c.get()) || dynamic_cast<const DragHandler*>(c.get())))
      return true;
  return false;
}

// Depth first in drawing order; the last object that contains the point is on top.
void hit_walk(const GameObject& o, const Vec2& p, const GameObject*& top) {
  // An inactive object takes its whole subtree out of the test.
  if (!o.active_in_hierarchy()) return;
  if (const RectTransform* rt = o.get_component<RectTransform>())
    if (catches_pointer(o) && rt->screen_rect().contains(p)) top = &o;
  // Children come after their parent, so a hit on one replaces the parent's. They are tried even
  // when the point is outside the parent's rectangle.
  for (const GameObject* child : o.children()) hit_walk(*child, p, top);
}

template <class H, class F>
void deliver(GameObject* o, F&& call) {
  if (!o) return;
  // Handlers may remove or hide widgets (a click that closes its panel);
  // each is checked again just before its turn.
  for (const Ref<Component>& c : EventSystem::live_handlers<H>(*o)) {
    Component* comp = c.get();
    if (!comp || !comp->is_live()) continue;
    // The cast cannot give null here, since `live_handlers` lists only components that are an H.
    call(*dynamic_cast<H*>(comp));
  }
}

}  // namespace

EventSystem& EventSystem::get() {
  return Engine::current().service<EventSystem>();
}

void EventSystem::pointer_down(int id, const Vec2& p) {
  queue_.push_back({Kind::Down, id, p});
}
void EventSystem::pointer_move(int id, const Vec2& p) {
  queue_.push_back({Kind::Move, id, p});
}
void EventSystem::pointer_up(int id, const Vec2& p) {
  queue_.push_back({Kind::Up, id, p});
}

void EventSystem::input(Engine&) {
  // Events queued by handlers wait for the next frame.
  const std::vector<Queued> events = std::move(queue_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before handlers can
  // queue into it.
  queue_.clear();
  for (const Queued& e : events) {
    switch (e.kind) {
      case Kind::Down:
        // The flag is set before the press is delivered, so a handler of this very press already
        // reads the new value. Ids that are neither the mouse nor in the finger range leave it
        // alone.
        if (e.pointer == PointerEvent::kMousePointer)
          last_press_finger_ = false;
        else if (e.pointer >= 0 && e.pointer < PointerEvent::kFirstDriverPointer)
          last_press_finger_ = true;
        down(e.pointer, e.position);
        break;
      case Kind::Move:
        move(e.pointer, e.position);
        break;
      case Kind::Up:
        up(e.pointer, e.position);
        break;
    }
  }
}

GameObject* EventSystem::hit_test(const Vec2& p) const {
  // Root canvases (those not inside another canvas), by sorting order, then
  // scene order.
  std::vector<const Canvas*> canvases;
  for (const Canvas* c : engine_.find_objects_of_type<Canvas>()) {
    const GameObject* parent = c->game_object().parent();
    if (c->is_live() && !(parent && parent->get_component_in_parent<Canvas>()))
      canvases.push_back(c);
  }
  // The sort has to be stable: canvases of equal order keep their scene order, and the walk below
  // lets the last hit win.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sorting_order < b->sorting_order;
  });
  const GameObject* top = nullptr;
  for (const Canvas* c : canvases) hit_walk(c->game_object(), p, top);
  return const_cast<GameObject*>(top);
}

// Climbs from the object hit to the first one with a handler, so a press on a plain label inside a
// button reaches the button. If no ancestor has one, the press has no target, and widgets lying
// beneath are not tried.
GameObject* EventSystem::target_at(const Vec2& p) const {
  for (GameObject* o = hit_test(p); o; o = o->parent())
    if (has_handler(*o)) return o;
  return nullptr;
}

GameObject* EventSystem::pressed_object(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : it->second.target.get();
}

bool EventSystem::is_pressed(const GameObject& object) const {
  for (const auto& [id, ptr] : pointers_)
    if (ptr.target.get() == &object) return true;
  return false;
}

bool EventSystem::position_of(int id, Vec2* position) const {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return false;
  if (position) *position = it->second.last_position;
  return true;
}

// A press that landed on no widget holds a null target as well, so it is listed here too.
std::vector<std::pair<int, Vec2>> EventSystem::orphaned_pointers() const {
  std::vector<std::pair<int, Vec2>> out;
  for (const auto& [id, ptr] : pointers_) {
    const GameObject* target = ptr.target.get();
    if (!target || !target->active_in_hierarchy()) out.emplace_back(id, ptr.last_position);
  }
  return out;
}

// The old widget gets no end of drag and no release from this call. The press position stays that
// of the original press.
void EventSystem::hand_over(int id, GameObject& to) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // From here on `pressed_object` and `is_pressed` answer for the new widget.
  it->second.target = Ref<GameObject>(&to);
  // Moves go on as drags of the new widget, without a fresh begin.
  it->second.dragging = true;
}

void EventSystem::down(int id, const Vec2& p) {
  // A second down without an up (a lost event) ends the first press.
  // (The place is copied: up() drops the entry it lies in.)
  if (auto it = pointers_.find(id); it != pointers_.end()) {
    const Vec2 last = it->second.last_position;
    up(id, last);
  }
  // The entry is made even when nothing lies under the point, so `is_down` is true for a press on
  // empty screen.
  Pointer& ptr = pointers_[id];
  ptr.target = Ref<GameObject>(target_at(p));
  ptr.press_position = ptr.last_position = p;
  const PointerEvent e{id, p, Vec2(0), p};
  deliver<PointerHandler>(ptr.target.get(), [&](PointerHandler& h) { h.on_pointer_down(e); });
}

void EventSystem::move(int id, const Vec2& p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;  // hovering: nothing to tell
  const Vec2 delta = p - it->second.last_position;
  // A repeated position starts no drag, so a press held perfectly still ends without on_begin_drag
  // or on_end_drag.
  if (delta == Vec2(0)) return;
  it->second.last_position = p;
  const PointerEvent e{id, p, delta, it->second.press_position};
  GameObject* target = it->second.target.get();
  if (!it->second.dragging) {
    // Set before the handlers run, so the begin is sent once per press. The first movement sends
    // both on_begin_drag and on_drag, with the same delta.
    it->second.dragging = true;
    deliver<DragHandler>(target, [&](DragHandler& h) { h.on_begin_drag(e); });
  }
  deliver<DragHandler>(target, [&](DragHandler& h) { h.on_drag(e); });
}

void EventSystem::up(int id, const Vec2& p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // The entry is copied and erased before any handler runs: inside on_end_drag, on_pointer_up and
  // on_pointer_click the pointer already counts as lifted, and a handler that changes `pointers_`
  // cannot upset this method.
  const Pointer ptr = it->second;
  pointers_.erase(it);
  const PointerEvent e{id, p, p - ptr.last_position, ptr.press_position};
  GameObject* target = ptr.target.get();
  if (!target) return;
  if (ptr.dragging) deliver<DragHandler>(target, [&](DragHandler& h) { h.on_end_drag(e); });
  deliver<PointerHandler>(ptr.target.get(), [&](PointerHandler& h) { h.on_pointer_up(e); });
  // The hit test is made after on_pointer_up, so a widget hidden by its own release handler gets
  // no click. A drag does not cancel the click, provided the pointer is lifted over the same
  // object.
  if (ptr.target && target_at(p) == ptr.target.get())
    deliver<PointerHandler>(ptr.target.get(), [&](PointerHandler& h) { h.on_pointer_click(e); });
}

}  // namespace engine
