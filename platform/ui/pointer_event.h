#pragma once
// Pointer events from the mouse or a finger, as the event system hands them
// to widgets. A component receives them by deriving from PointerHandler
// and/or DragHandler; the event system gives each event to every live such
// component on the object that took the pointer (see event_system.h).

#include "platform/math/rotation.h"

namespace engine {

struct PointerEvent {
  // The mouse is kMousePointer; fingers are numbered by the device (0, 1, ...).
  // Presses made by the game's own tools (the widget driver) are numbered
  // from kFirstDriverPointer: they are neither the mouse nor a finger.
  static constexpr int kMousePointer = -1;
  static constexpr int kFirstDriverPointer = 1000;
  int pointer_id = kMousePointer;
  Vec2 position{0};        // screen pixels, origin bottom-left, y up
  Vec2 delta{0};           // movement in pixels since this pointer's last event
  Vec2 press_position{0};  // where the pointer went down
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void on_pointer_down(const PointerEvent&) {}
  // The pointer that went down on this object was lifted (wherever it is).
  virtual void on_pointer_up(const PointerEvent&) {}
  // Down and up on this same object.
  virtual void on_pointer_click(const PointerEvent&) {}
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  // The first movement of a pointer that went down on this object.
  virtual void on_begin_drag(const PointerEvent&) {}
  // Every movement while it is down; `delta` is the movement in pixels.
  virtual void on_drag(const PointerEvent&) = 0;
  // It was lifted after moving.
  virtual void on_end_drag(const PointerEvent&) {}
};

}  // namespace engine
