#pragma once
// A slider from `minValue` (left, or bottom when `vertical`) to `maxValue`
// (right, or top). Pressing or dragging on it sets the value from the
// pointer's place across its rectangle; a `lever` instead keeps its value
// where the finger lands and moves it by the drag's travel along it, so a
// thumb that misses the knob does not make it jump. Every change of the value, from the pointer or
// from code, runs the operations bound to `onValueChanged` with the new value as their float
// argument (the plane's throttle feeds PlaneForward this way), then the
// listeners added from code.

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/ui/bound_call.h"
#include "platform/ui/pointer_event.h"

namespace engine {

struct Rect;

class Slider : public Component, public PointerHandler, public DragHandler {
 public:
  float min_value = 0;
  float max_value = 1;
  bool whole_numbers = false;
  bool interactable = true;
  bool vertical = false;
  bool lever = false;
  std::vector<BoundCall> on_value_changed;

  float value() const { return value_; }
  // Clamps to the range (rounded with whole numbers) and notifies on a change.
  void set_value(float v);
  void set_value_without_notify(float v);
  // 0 at the minimum, 1 at the maximum.
  float normalized_value() const;

  void add_listener(std::function<void(float)> listener) {
    listeners_.push_back(std::move(listener));
  }
  void remove_all_listeners() { listeners_.clear(); }

  // A value set outside the range in a scene file is brought into it.
  void on_created() override { set_value_without_notify(value_); }
  void on_pointer_down(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;

  static void describe(ClassBuilder<Slider>& c) {
    c.field("minValue", &Slider::min_value);
    c.field("maxValue", &Slider::max_value);
    c.field("wholeNumbers", &Slider::whole_numbers);
    c.field("interactable", &Slider::interactable);
    c.field("vertical", &Slider::vertical);
    c.field("lever", &Slider::lever);
    c.field("value", &Slider::value_);
    c.field("onValueChanged", &Slider::on_value_changed);
  }

 private:
  float clamped(float v) const;
  // The track's rectangle on screen and its length along the slider, when
  // the slider takes the pointer and has a length; false otherwise.
  bool track(Rect& rect, float& along) const;
  void set_from_pointer(const Vec2& position);
  void move_by(const Vec2& delta);  // a lever's drag, in screen pixels

  float value_ = 0;
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace engine
