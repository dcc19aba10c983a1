#pragma once
// An area of the screen that turns a finger's (or the mouse's) movement into
// drag events, e.g. the panel that aims the soldier's weapon. The events go
// to every live DragHandler component on the surface's own object, as for any
// widget, and in addition to those on the objects listed in `onDrag`, so a
// scene can route the surface's drags to a component elsewhere (the aim on
// the camera rig). Each event's `delta` is the movement in screen pixels
// since the last event of that pointer; with `referenceUnits` set, the
// events sent to `onDrag` carry it in the canvas's reference pixels instead
// (screen pixels divided by the canvas's scale), so that one swipe across
// the glass turns the same on a small screen and a large one. Give the surface an Image (it may be
// fully transparent) so that it catches the pointer.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class DragSurface : public Component, public DragHandler {
 public:
  std::vector<Ref<GameObject>> on_drag_targets;
  bool reference_units = false;

  void on_begin_drag(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
  void on_end_drag(const PointerEvent& e) override;

  static void describe(ClassBuilder<DragSurface>& c) {
    c.field("onDrag", &DragSurface::on_drag_targets);
    c.field("referenceUnits", &DragSurface::reference_units);
  }

 private:
  template <class F>
  void forward(F&& deliver);
  // The event as the targets get it (see `referenceUnits`).
  PointerEvent scaled(const PointerEvent& e) const;
};

}  // namespace engine
