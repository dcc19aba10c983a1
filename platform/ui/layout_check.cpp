/*
 * Measures the widgets on show and reports where touch targets and texts fall short.
 * `check_layout` walks each outermost live canvas with a `Walker`, which fills the report with
 * rectangles, visible shares and sizes in millimetres, and afterwards compares the targets in
 * pairs for overlaps. The report's own methods then filter those lists against limits given by the
 * caller, without looking at the scene again.
 */
#include "platform/ui/layout_check.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/slider.h"

namespace engine {

namespace {

template <class T>
const T* live(const GameObject& o) {
  const T* c = o.get_component<T>();
  return c && c->is_live() ? c : nullptr;
}

bool is_target(const GameObject& o) {
  // The first kind found decides: an object with a live but not interactable button is no target,
  // even if it also carries a slider.
  if (const Button* b = live<Button>(o)) return b->interactable;
  if (const Slider* s = live<Slider>(o)) return s->interactable;
  return live<Joystick>(o) || live<VirtualButton>(o);
}

float area(const Rect& r) {
  // Negative sides count as zero; otherwise two of them would multiply to a positive area.
  return std::max(0.0f, r.size.x) * std::max(0.0f, r.size.y);
}

Rect intersection(const Rect& a, const Rect& b) {
  const Vec2 lo = glm::max(a.min, b.min);
  const Vec2 hi = glm::min(a.max(), b.max());
  // Rectangles that lie apart would give a negative size here; it is clamped to zero, so callers
  // can test the size directly.
  return Rect{lo, glm::max(hi - lo, Vec2(0))};
}

struct Walker {
  const Screen& screen;
  LayoutReport& out;

  void walk(const GameObject& o) {
    // Hidden objects are left out together with everything below them.
    if (!o.active_in_hierarchy()) return;
    if (const RectTransform* rt = live<RectTransform>(o)) {
      const Rect r = rt->screen_rect();
      if (is_target(o)) {
        const Rect whole{Vec2(0), screen.size()};
        const float a = area(r);
        LayoutTarget t;
        t.path = o.path();
        t.rect = r;
        // A target 100 pixels wide with 25 of them past the left edge gets 0.75. One without area
        // gets 0, which avoids dividing by zero and makes `cut` list it.
        t.shown = a > 0 ? area(intersection(r, whole)) / a : 0;
        t.width_mm = screen.millimetres(r.size.x);
        t.height_mm = screen.millimetres(r.size.y);
        out.targets.push_back(std::move(t));
      }
      // The font size is in reference pixels, so it is scaled to screen pixels before the
      // conversion: size 14 at a scale of 2 is measured as 28 pixels.
      if (const Text* text = live<Text>(o); text && !text->text.empty())
        out.texts.push_back({o.path(), screen.millimetres(static_cast<float>(text->font_size) *
                                                          rt->scale_factor())});
    }
    // Children are visited even when this object has no live RectTransform of its own.
    for (const GameObject* child : o.children()) walk(*child);
  }
};

}  // namespace

// The pointers refer to elements of `targets`, so they hold only while the report lives and that
// vector is unchanged. The other two filters work the same way.
std::vector<const LayoutTarget*> LayoutReport::cut() const {
  std::vector<const LayoutTarget*> out;
  // A hair of rounding at the edge is not a cut.
  for (const LayoutTarget& t : targets)
    if (t.shown < 0.999f) out.push_back(&t);
  return out;
}

std::vector<const LayoutTarget*> LayoutReport::small_targets(float mm) const {
  std::vector<const LayoutTarget*> out;
  // Falling short in one direction is enough: with a limit of 9, a target 20 mm wide and 6 mm high
  // is listed.
  for (const LayoutTarget& t : targets)
    if (t.width_mm < mm || t.height_mm < mm) out.push_back(&t);
  return out;
}

std::vector<const LayoutText*> LayoutReport::small_texts(float text_mm) const {
  std::vector<const LayoutText*> out;
  for (const LayoutText& t : texts)
    if (t.height_mm < text_mm) out.push_back(&t);
  return out;
}

LayoutReport check_layout(Engine& engine) {
  LayoutReport report;
  Walker w{engine.service<Screen>(), report};
  for (const Canvas* c : engine.find_objects_of_type<Canvas>()) {
    if (!c->is_live()) continue;
    // Nested canvases are walked with their outermost one.
    bool nested = false;
    // Only live canvases count as outer ones, so a canvas inside a disabled canvas is walked by
    // itself.
    for (const GameObject* up = c->game_object().parent(); up && !nested; up = up->parent())
      nested = live<Canvas>(*up) != nullptr;
    if (!nested) w.walk(c->game_object());
  }
  // Starting `j` after `i` compares each pair once and no target with itself.
  for (std::size_t i = 0; i < report.targets.size(); ++i)
    for (std::size_t j = i + 1; j < report.targets.size(); ++j) {
      const LayoutTarget& a = report.targets[i];
      const LayoutTarget& b = report.targets[j];
      // Touching edges are not an overlap; a pixel of rounding is not either.
      const Rect both = intersection(a.rect, b.rect);
      // Both sides must exceed one pixel: a shared strip of 40 by 0.8 pixels is not reported, one
      // of 40 by 3 is.
      if (both.size.x > 1 && both.size.y > 1) report.overlaps.emplace_back(a.path, b.path);
    }
  return report;
}

}  // namespace engine
