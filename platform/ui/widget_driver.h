#pragma once
// Drives widgets as a player would, for tests and the scenario runner: each
// helper finds the widget by its object path, checks that a player could
// reach it (active, laid out, not covered by another widget at the point
// used), and queues pointer events at its rectangle. The events take effect
// in the input phase of the next frame. Each returns an empty string on
// success, or why the widget could not be used (and then sends nothing).
//
// The helpers use pointer ids from kDriverPointer upwards so that they never
// disturb a pointer a test holds down itself.

#include <string>
#include <string_view>

#include "platform/math/rotation.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class Engine;

struct WidgetDriver {
  static constexpr int kDriverPointer = PointerEvent::kFirstDriverPointer;

  // Down and up at the centre of the widget at `path`.
  static std::string click(Engine& engine, std::string_view path);
  // Presses the slider at the place of `value` and lifts again; a lever is
  // pressed where its value stands and dragged to `value`.
  static std::string move_slider(Engine& engine, std::string_view path, float value);
  // Down at the centre, `steps` equal moves adding up to `total` pixels, up.
  static std::string drag(Engine& engine, std::string_view path, const Vec2& total, int steps = 1,
                          int pointer_id = kDriverPointer);
  // Down at the centre of the widget and hold (an on-screen fire button, a
  // stick); move with EventSystem::pointer_move and lift with release().
  // With an `offset`, the finger then slides that many pixels from the
  // centre and stays there (a stick pushed and held).
  static std::string press(Engine& engine, std::string_view path, int pointer_id = kDriverPointer,
                           const Vec2& offset = Vec2(0));
  static void release(Engine& engine, int pointer_id = kDriverPointer);

  // Whether a click or touch at the centre of the widget at `path` would be
  // taken now: empty when it would, else why not (missing, not active, no
  // area, covered by another widget, or its button or slider switched off or
  // not interactable). Sends nothing.
  static std::string why_not_pressable(Engine& engine, std::string_view path);
};

}  // namespace engine
