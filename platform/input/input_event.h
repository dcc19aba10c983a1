#pragma once
// One event from outside the game as it enters the engine: a pointer (mouse
// or finger) going down, moving or going up, a key or button, mouse motion,
// a gamepad axis, the screen changing size, or the window losing the focus.
// The window turns its device events into these, and a recorded session is
// replayed through the same function, so a replay feeds the engine exactly
// what the window fed it.

#include <cstdint>
#include <string>

#include "platform/data/json.h"
#include "platform/math/rotation.h"

namespace engine {

class Engine;
class InputMapping;

struct InputEvent {
  enum class Kind : std::uint8_t {
    PointerDown,
    PointerMove,
    PointerUp,
    Key,          // `name` is a control name of the input map ("W", "Mouse Right", "pad:a")
    MouseMotion,  // `value` in pixels, y upwards
    GamepadAxis,  // `name` the axis ("leftx"), `amount` -1..1
    ScreenSize,   // `value` in pixels, `amount` the dots per inch (0: unknown), `insets` the safe
                  // area's
    FocusLost,
  };
  Kind kind = Kind::Key;
  int pointer = 0;  // pointer events: the mouse's pointer or a finger's id
  Vec2 value{0};    // a pointer's screen position (pixels, y upwards), motion or size
  std::string name;
  bool down = false;  // keys
  float amount = 0;   // gamepad axes; the screen's density
  Vec4 insets{0};     // the screen's: left, right, bottom, top, in pixels
};

// Feeds one event to the widgets and the virtual input, queued for the next
// frame's input phase as device events are; tells the input recorder, when
// one is recording. Losing the focus lets go of every held input and pauses
// a level being played.
void apply_input_event(Engine& engine, InputMapping& mapping, const InputEvent& event);

// The event as a recording writes it, one small object:
//   {"key": "W", "down": true}    {"pointer": 0, "down": [x, y]}
//   {"pointer": 0, "move": [x, y]}  {"pointer": 0, "up": [x, y]}
//   {"mouse": [dx, dy]}  {"axis": "leftx", "value": 0.5}
//   {"screen": [w, h], "dpi": 401, "safe": [left, right, bottom, top]}
//   {"focus_lost": true}   ("dpi" and "safe" only when the display says)
Json input_event_json(const InputEvent& event);
// Reads one back; throws LoadError naming what is wrong.
InputEvent input_event_from_json(const Json& json);

}  // namespace engine
