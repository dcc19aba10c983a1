/*
 * Maps a pointer's place or travel along a track to a value and tells others when it changes.
 * Presses and drags go through track, which refuses a slider that cannot be used, and end in
 * set_value, where clamping, the change test and notification happen.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Slider);

float Slider::clamped(float v) const {
  if (!std::isfinite(v)) v = min_value;
  // The limits may be given in reverse, but std::clamp needs them in order.
  const float lo = std::min(min_value, max_value);
  const float hi = std::max(min_value, max_value);
  v = std::clamp(v, lo, hi);
  return whole_numbers ? std::round(v) : v;
}

float Slider::normalized_value() const {
  if (max_value == min_value) return 0;
  return std::clamp((value_ - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::set_value_without_notify(float v) {
  value_ = clamped(v);
}

void Slider::set_value(float v) {
  const float next = clamped(v);
  // Compared after clamping, so dragging on past an end notifies nobody.
  if (next == value_) return;
  value_ = next;
  // A bound operation may destroy this slider; the reference shows whether its members can still
  // be touched.
  Ref<Slider> self(this);
  run_all(on_value_changed, Arg(next));
  if (!self) return;
  // Copied so that a listener can add or clear listeners during the loop.
  const auto listeners = listeners_;
  for (const auto& l : listeners) l(next);
}

bool Slider::track(Rect& rect, float& along) const {
  if (!interactable || !is_live()) return false;
  const RectTransform* rt = game_object().get_component<RectTransform>();
  if (!rt) return false;
  rect = rt->screen_rect();
  along = vertical ? rect.size.y : rect.size.x;
  return along > 0;
}

void Slider::set_from_pointer(const Vec2& position) {
  Rect r;
  float along = 0;
  if (!track(r, along)) return;
  const float from = vertical ? position.y - r.min.y : position.x - r.min.x;
  // On a 200 pixel track, 50 pixels in gives 0.25, which is 25 in a range of 0 to 100.
  const float t = std::clamp(from / along, 0.0f, 1.0f);
  set_value(min_value + (max_value - min_value) * t);
}

void Slider::move_by(const Vec2& delta) {
  Rect r;
  float along = 0;
  if (!track(r, along)) return;
  const float travel = (vertical ? delta.y : delta.x) / along;
  // A lever adds to its present value: 20 pixels of 200 move a 0 to 1 range by 0.1.
  set_value(value_ + (max_value - min_value) * travel);
}

void Slider::on_pointer_down(const PointerEvent& e) {
  if (!lever) set_from_pointer(e.position);
}

void Slider::on_drag(const PointerEvent& e) {
  if (lever)
    move_by(e.delta);
  else
    set_from_pointer(e.position);
}

}  // namespace engine
