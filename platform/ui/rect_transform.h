#pragma once
// The place and size of a widget on the screen, relative to its parent's
// rectangle (the screen's safe area for the canvas, the whole screen for
// widgets without a laid out parent).
//
// The anchors are fractions of the parent rectangle (0,0 its bottom-left,
// 1,1 its top-right). With both anchors at one point the widget has the size
// `sizeDelta`; with anchors apart it stretches with the parent, and
// `sizeDelta` is what it adds to the anchored area. The widget's `pivot`
// (fractions of its own rectangle) sits at the anchor point plus the anchored
// position. Sizes and positions are in the canvas's reference pixels and are
// scaled to the screen (canvas.h).
//
// The anchored position is the object's local position (x, y): a scene sets
// it with "position", and moving the object's transform to local (0, 0, 0)
// puts a centre-anchored widget in the middle of its parent.

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

namespace engine {

class Canvas;

// A rectangle in screen pixels, origin bottom-left.
struct Rect {
  Vec2 min{0};
  Vec2 size{0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  // Edges inclusive at the bottom-left, exclusive at the top-right, so that
  // two widgets side by side never both contain a point on their border.
  bool contains(const Vec2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
  }
};

class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size_delta{100, 100};  // reference pixels

  Vec2 anchored_position() const;
  void set_anchored_position(const Vec2& p);

  // The canvas this widget belongs to (nearest above it), or null.
  Canvas* canvas() const;
  // Screen pixels per reference pixel (1 without a canvas).
  float scale_factor() const;
  // The widget's rectangle on the screen now.
  Rect screen_rect() const;
  // The rectangle its anchors refer to.
  Rect parent_rect() const;
  // Moves the widget so that its pivot lies on `screen_point` (pixels),
  // e.g. a crosshair over the point a camera sees.
  void place_at_screen_point(const Vec2& screen_point);

  static void describe(ClassBuilder<RectTransform>& c) {
    c.field("anchorMin", &RectTransform::anchor_min);
    c.field("anchorMax", &RectTransform::anchor_max);
    c.field("pivot", &RectTransform::pivot);
    c.field("sizeDelta", &RectTransform::size_delta);
  }
};

}  // namespace engine
