/*
 * Finds a widget by path, settles on a point in its screen rectangle and queues pointer events
 * there. Every helper but release() goes through reach() for the lookup and hit test, and sends
 * its events only after that returns empty. press() leaves its pointer down until release() is
 * called with the same id.
 */
#include "platform/ui/widget_driver.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace engine {
namespace {

// The point on the widget to use, after checking a player could reach it there.
std::string reach(Engine& engine, std::string_view path, const Vec2* at, Vec2& point,
                  GameObject** found = nullptr) {
  GameObject* o = engine.find_by_path(path);
  const std::string p(path);
  if (!o) return "no object at \"" + p + "\"";
  if (found) *found = o;
  if (!o->active_in_hierarchy()) return "\"" + p + "\" is not active";
  const RectTransform* rt = o->get_component<RectTransform>();
  if (!rt) return "\"" + p + "\" has no RectTransform";
  const Rect r = rt->screen_rect();
  if (r.size.x <= 0 || r.size.y <= 0) return "\"" + p + "\" has no area on the screen";
  point = at ? *at : r.center();
  EventSystem& events = engine.service<EventSystem>();
  GameObject* target = events.target_at(point);
  // A target above the widget in the hierarchy passes too: a path may name a label inside a
  // button, and the button then takes the press. A target below the widget, or none at all, counts
  // as covered.
  if (target != o && !(target && o->is_child_of(*target))) {
    GameObject* top = events.hit_test(point);
    return "\"" + p + "\" is covered by " +
           (top ? std::string("\"").append(top->path()).append("\"")
                : "nothing that takes the pointer");
  }
  return {};
}

}  // namespace

std::string WidgetDriver::why_not_pressable(Engine& engine, std::string_view path) {
  const std::string name(path);
  // A switched-off button takes no pointer at all, so it would read as
  // covered by itself: say what is wrong with it first.
  if (GameObject* o = engine.find_by_path(path); o && o->active_in_hierarchy()) {
    if (const Button* b = o->get_component<Button>()) {
      if (!b->enabled()) return "the button of \"" + name + "\" is switched off";
      if (!b->interactable) return "\"" + name + "\" is not interactable";
    }
    if (const Slider* s = o->get_component<Slider>()) {
      if (!s->enabled()) return "the slider of \"" + name + "\" is switched off";
      if (!s->interactable) return "\"" + name + "\" is not interactable";
    }
  }
  Vec2 p;
  return reach(engine, path, nullptr, p);
}

std::string WidgetDriver::click(Engine& engine, std::string_view path) {
  Vec2 p;
  if (std::string e = reach(engine, path, nullptr, p); !e.empty()) return e;
  EventSystem& events = engine.service<EventSystem>();
  events.pointer_down(kDriverPointer, p);
  events.pointer_up(kDriverPointer, p);
  return {};
}

std::string WidgetDriver::move_slider(Engine& engine, std::string_view path, float value) {
  GameObject* o = engine.find_by_path(path);
  Slider* s = o ? o->get_component<Slider>() : nullptr;
  // A missing object is left for reach() to report; once that has returned empty, `o` and `s` are
  // both set.
  if (o && !s) return std::string("\"").append(path).append("\" has no Slider");
  Vec2 centre;
  if (std::string e = reach(engine, path, nullptr, centre); !e.empty()) return e;
  const Rect r = o->get_component<RectTransform>()->screen_rect();
  const float span = s->max_value - s->min_value;
  // An empty range maps to the left edge, and values outside the range to the nearer end. For a
  // range of 0 to 10, value 2.5 gives 0.25, which is 50 pixels into a slider 200 pixels wide.
  const float t = span == 0 ? 0 : std::clamp((value - s->min_value) / span, 0.0f, 1.0f);
  // Just inside the right edge at the maximum: the rectangle excludes it.
  Vec2 at(r.min.x + std::min(t * r.size.x, r.size.x - 1e-3f), centre.y);
  Vec2 p;
  // The centre being free says nothing about this point, which another widget may cover, so it is
  // checked again.
  if (std::string e = reach(engine, path, &at, p); !e.empty()) return e;
  EventSystem& events = engine.service<EventSystem>();
  events.pointer_down(kDriverPointer, p);
  events.pointer_up(kDriverPointer, p);
  return {};
}

std::string WidgetDriver::drag(Engine& engine, std::string_view path, const Vec2& total, int steps,
                               int pointer_id) {
  Vec2 p;
  if (std::string e = reach(engine, path, nullptr, p); !e.empty()) return e;
  if (steps < 1) steps = 1;
  EventSystem& events = engine.service<EventSystem>();
  events.pointer_down(pointer_id, p);
  // Each move is measured from the start, so rounding does not build up and the last one lands on
  // `p + total`: 90 pixels in 3 steps gives 30, 60, 90.
  for (int i = 1; i <= steps; ++i) events.pointer_move(pointer_id, p + total * (float(i) / steps));
  events.pointer_up(pointer_id, p + total);
  return {};
}

std::string WidgetDriver::press(Engine& engine, std::string_view path, int pointer_id,
                                const Vec2& offset) {
  Vec2 p;
  if (std::string e = reach(engine, path, nullptr, p); !e.empty()) return e;
  EventSystem& events = engine.service<EventSystem>();
  events.pointer_down(pointer_id, p);
  if (offset != Vec2(0)) events.pointer_move(pointer_id, p + offset);
  return {};
}

// Lifts at the centre of whatever the pointer holds, as it is laid out now, not where the pointer
// last was; with nothing held, or no rectangle, the lift goes to (0, 0).
void WidgetDriver::release(Engine& engine, int pointer_id) {
  EventSystem& events = engine.service<EventSystem>();
  GameObject* o = events.pressed_object(pointer_id);
  Vec2 at(0);
  if (o)
    if (const RectTransform* rt = o->get_component<RectTransform>())
      at = rt->screen_rect().center();
  events.pointer_up(pointer_id, at);
}

}  // namespace engine
