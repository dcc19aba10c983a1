#pragma once
// The root of a tree of widgets. Widgets are laid out in reference pixels of
// `referenceResolution` and scaled to the screen: the scale blends the width
// ratio and the height ratio geometrically by `matchWidthOrHeight` (0 keeps
// widths, 1 keeps heights), so a layout made for one shape of screen keeps
// its proportions on another. With `fitInside` set it scales by the smaller
// of the two ratios instead, so the whole reference area lies on every
// screen shape (4:3 to 21:9 and beyond) and widgets anchored to an edge or
// corner move out to it; `matchWidthOrHeight` is then not used.
//
// A canvas covers the screen's safe area (screen.h), so that widgets
// anchored to its edges stay clear of notches and rounded corners; the
// scale follows the safe area's size. Canvases with a higher `sortingOrder` lie on
// top; between equal orders, the one later in the scene does.

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

namespace engine {

class Canvas : public Component {
 public:
  Vec2 reference_resolution{1280, 720};  // reference pixels
  float match_width_or_height = 0.5f;    // 0..1
  int sorting_order = 0;
  bool fit_inside = false;

  // Screen pixels per reference pixel on the current screen.
  float scale_factor() const;

  static void describe(ClassBuilder<Canvas>& c) {
    c.field("referenceResolution", &Canvas::reference_resolution);
    c.field("matchWidthOrHeight", &Canvas::match_width_or_height);
    c.field("sortingOrder", &Canvas::sorting_order);
    c.field("fitInside", &Canvas::fit_inside);
  }
};

}  // namespace engine
