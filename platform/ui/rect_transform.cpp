/*
 * Computes where a widget lies on the screen by walking up its parents on each call, with nothing
 * cached, so a moved parent or a resized screen shows at once. screen_rect asks parent_rect, which
 * asks the nearest laid-out ancestor for its screen_rect, until a canvas or the whole screen ends
 * the recursion. Offsets are stored in reference pixels and multiplied by the canvas scale on the
 * way out.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform);

Vec2 RectTransform::anchored_position() const {
  const Vec3& p = transform().local_position();
  return Vec2(p.x, p.y);
}

void RectTransform::set_anchored_position(const Vec2& p) {
  const Vec3& old = transform().local_position();
  // Depth is kept, since only x and y belong to the layout.
  transform().set_local_position(Vec3(p.x, p.y, old.z));
}

Canvas* RectTransform::canvas() const {
  return game_object().get_component_in_parent<Canvas>();
}

float RectTransform::scale_factor() const {
  const Canvas* c = canvas();
  return c ? c->scale_factor() : 1.0f;
}

Rect RectTransform::parent_rect() const {
  // The canvas covers the screen's safe area; the parent of a widget with
  // no laid-out parent is the whole screen.
  if (game_object().get_component<Canvas>()) {
    const Screen& screen = engine().service<Screen>();
    return Rect{screen.safe_min(), screen.safe_size()};
  }
  for (GameObject* p = game_object().parent(); p; p = p->parent())
    if (const RectTransform* r = p->get_component<RectTransform>()) return r->screen_rect();
  return Rect{Vec2(0), engine().service<Screen>().size()};
}

Rect RectTransform::screen_rect() const {
  const Rect parent = parent_rect();
  // A canvas fills its area whatever its own anchors and size say.
  if (game_object().get_component<Canvas>()) return parent;
  const float scale = scale_factor();
  const Vec2 a_min = parent.min + anchor_min * parent.size;
  const Vec2 a_max = parent.min + anchor_max * parent.size;
  const Vec2 size = (a_max - a_min) + size_delta * scale;
  // With an 800 pixel wide parent at 0, centred anchors and pivot, width 100, position 10 and
  // scale 2, the pivot lands at 400 + 20 = 420 and the left edge at 420 - 100 = 320.
  const Vec2 pivot_at = a_min + (a_max - a_min) * pivot + anchored_position() * scale;
  return Rect{pivot_at - size * pivot, size};
}

void RectTransform::place_at_screen_point(const Vec2& screen_point) {
  const Rect r = screen_rect();
  const Vec2 pivot_now = r.min + r.size * pivot;
  const float scale = scale_factor();
  // Moves by the pixel difference turned back into reference pixels: 30 pixels at scale 2 add 15.
  set_anchored_position(anchored_position() + (screen_point - pivot_now) / scale);
}

}  // namespace engine
