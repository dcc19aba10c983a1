/*
 * Turns pointers on screen into virtual input axes and buttons. A stick keeps one steering finger
 * and at most one waiting finger; a press, a drag or a handover from another stick goes through
 * move_to into set_value, which writes the axes and places the knob. Lifting the finger or hiding
 * the stick brings the value back to zero first and then looks for a successor: the waiting finger
 * on a lift, another live stick on a hide. The button counts its pointers and reports just the
 * first press and the last release.
 */
#include "platform/ui/on_screen_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Joystick);
ENGINE_REGISTER_COMPONENT(VirtualButton);

// ---------------------------------------------------------------- Joystick

void Joystick::set_value(const Vec2& v) {
  value_ = v;
  // Looked up rather than made: a stick hidden while the engine shuts down
  // has nothing left to tell.
  if (VirtualInput* input = engine().find_service<VirtualInput>(); input || v != Vec2(0)) {
    // Reached without a service only for a non-zero value, so a real push creates the service and
    // a return to rest never does.
    if (!input) input = &engine().service<VirtualInput>();
    if (axes_to_use != Axes::OnlyVertical && !horizontal_axis_name.empty())
      input->set_axis(horizontal_axis_name, v.x, source());
    if (axes_to_use != Axes::OnlyHorizontal && !vertical_axis_name.empty())
      input->set_axis(vertical_axis_name, v.y, source());
  }
  // The knob shows where the stick is pushed.
  if (GameObject* knob = game_object().child(0))
    if (auto* rt = knob->get_component<RectTransform>())
      rt->set_anchored_position(v * movement_range);
}

// Divides the finger's distance from the centre by the range in screen pixels: with a range of 100
// at scale 2, a finger 150 pixels to the right gives 150 / 200 = 0.75, and the knob moves 75
// reference pixels. Each axis is clamped by itself, so a corner reads (1, 1).
void Joystick::move_to(const Vec2& screen_point) {
  const RectTransform* rt = game_object().get_component<RectTransform>();
  // Written as a negation so that NaN is refused along with zero and negative ranges; the value
  // then stays as it was.
  if (!rt || !(movement_range > 0)) return;
  const Rect r = rt->screen_rect();
  const float range = movement_range * rt->scale_factor();
  Vec2 offset = (screen_point - r.center()) / range;
  if (axes_to_use == Axes::OnlyHorizontal) offset.y = 0;
  if (axes_to_use == Axes::OnlyVertical) offset.x = 0;
  offset.x = std::clamp(offset.x, -1.0f, 1.0f);
  offset.y = std::clamp(offset.y, -1.0f, 1.0f);
  // Tested after the unused axis is dropped, so a horizontal stick pushed straight up reads 0.
  if (std::hypot(offset.x, offset.y) < dead_zone) offset = Vec2(0);
  set_value(offset);
}

void Joystick::on_pointer_down(const PointerEvent& e) {
  // The first finger on the stick steers it; a second waits its turn.
  if (held_) {
    // There is one waiting place, so a third finger replaces the second.
    if (e.pointer_id != pointer_) waiting_ = e.pointer_id;
    return;
  }
  adopt(e.pointer_id, e.position);
}

void Joystick::adopt(int pointer_id, const Vec2& position) {
  held_ = true;
  pointer_ = pointer_id;
  if (waiting_ == pointer_id) waiting_ = -1;
  move_to(position);
}

bool Joystick::reaches(const Vec2& position) const {
  const RectTransform* rt = game_object().get_component<RectTransform>();
  if (!rt) return false;
  const Rect r = rt->screen_rect();
  const float reach = std::max(0.0f, movement_range) * rt->scale_factor();
  return position.x >= r.min.x - reach && position.x <= r.max().x + reach &&
         position.y >= r.min.y - reach && position.y <= r.max().y + reach;
}

void Joystick::on_drag(const PointerEvent& e) {
  if (held_ && e.pointer_id == pointer_) move_to(e.position);
}

void Joystick::on_pointer_up(const PointerEvent& e) {
  if (e.pointer_id == waiting_) waiting_ = -1;
  if (!held_ || e.pointer_id != pointer_) return;
  held_ = false;
  set_value(Vec2(0));
  // The finger that waited takes over where it is now.
  const int next = waiting_;
  waiting_ = -1;
  Vec2 at;
  if (next >= 0)
    if (EventSystem* events = engine().find_service<EventSystem>();
        events && events->position_of(next, &at))
      adopt(next, at);
}

void Joystick::on_enabled() {
  // A finger left down by a stick hidden under it before this one showed.
  if (held_) return;
  EventSystem* events = engine().find_service<EventSystem>();
  if (!events) return;
  // The first orphan within reach wins, and the event system learns of the new owner before the
  // stick moves.
  for (const auto& [id, at] : events->orphaned_pointers()) {
    if (!reaches(at)) continue;
    events->hand_over(id, game_object());
    adopt(id, at);
    return;
  }
}

void Joystick::on_disabled() {
  // Kept before the reset below, because the handover still needs the finger.
  const bool had = held_;
  const int finger = pointer_;
  held_ = false;
  waiting_ = -1;
  if (value_ != Vec2(0)) set_value(Vec2(0));
  if (!had) return;
  // Hidden under a held finger: a stick shown at that place takes it now
  // (else one shown later finds it, see on_enabled).
  EventSystem* events = engine().find_service<EventSystem>();
  Vec2 at;
  if (!events || !events->position_of(finger, &at)) return;
  for (Joystick* other : engine().find_objects_of_type<Joystick>()) {
    // A stick already steered is passed over, so its own finger is not displaced.
    if (other == this || !other->is_live() || other->held_ || !other->reaches(at)) continue;
    events->hand_over(finger, other->game_object());
    other->adopt(finger, at);
    return;
  }
}

// ---------------------------------------------------------------- VirtualButton

void VirtualButton::on_pointer_down(const PointerEvent&) {
  // Two fingers count 1, 2, 1, 0: press is sent on the way to 1, release on the return to 0.
  if (pointers_down_++ == 0 && !button_name.empty())
    engine().service<VirtualInput>().press(button_name, source());
}

void VirtualButton::on_pointer_up(const PointerEvent&) {
  // Hiding the button resets the count, so a later lift may find 0; going to -1 would make the
  // next press go unreported.
  if (pointers_down_ == 0) return;
  if (--pointers_down_ == 0 && !button_name.empty())
    engine().service<VirtualInput>().release(button_name, source());
}

void VirtualButton::on_disabled() {
  if (pointers_down_ > 0 && !button_name.empty())
    if (VirtualInput* input = engine().find_service<VirtualInput>())
      input->release(button_name, source());
  pointers_down_ = 0;
}

}  // namespace engine
