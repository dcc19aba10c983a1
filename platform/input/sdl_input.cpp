/*
 * Translates SDL events into InputEvent values and passes them to apply_input_event() with the
 * engine and the mapping. A single InputEvent is filled in and may be applied twice for one SDL
 * event, as when a left click is both a pointer press and a named key. Positions and motion are
 * turned from SDL's downward y to upward. A true result also covers input that was recognised but
 * dropped.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input_event.h"
#include "platform/input/input_mapping.h"
#include "platform/ui/pointer_event.h"
#include "platform/ui/screen.h"

namespace engine {
namespace {

const char* mouse_button_name(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return "Mouse Left";
    case SDL_BUTTON_RIGHT:
      return "Mouse Right";
    case SDL_BUTTON_MIDDLE:
      return "Mouse Middle";
    default:
      // Other buttons, such as side buttons, have no name, and the caller skips them.
      return nullptr;
  }
}

int finger_pointer(SDL_FingerID id) {
  // Keeps the low 30 bits, which fit a non-negative int: 5 stays 5, and -1 becomes 0x3fffffff.
  return static_cast<int>(static_cast<std::uint64_t>(id) & 0x3fffffff);
}

}  // namespace

void open_sdl_gamepads() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
}

bool handle_sdl_event(const SDL_Event& ev, Engine& engine, InputMapping& mapping) {
  Screen& screen = engine.service<Screen>();
  const float h = static_cast<float>(screen.height());
  InputEvent e;
  auto apply = [&](InputEvent::Kind kind) {
    e.kind = kind;
    apply_input_event(engine, mapping, e);
    return true;
  };
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats are dropped here but still reported as handled.
      if (ev.key.repeat) return true;
      // Named by key code, so the name follows the keyboard layout, not the key's place.
      e.name = SDL_GetKeyName(ev.key.keysym.sym);
      e.down = ev.type == SDL_KEYDOWN;
      return apply(InputEvent::Kind::Key);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches also arrive as mouse events on some systems; they come as
      // fingers too, so the copies are dropped.
      if (ev.button.which == SDL_TOUCH_MOUSEID) return true;
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      e.pointer = PointerEvent::kMousePointer;
      // In a screen 720 high, SDL's y of 100 becomes 620.
      e.value = Vec2(static_cast<float>(ev.button.x), h - static_cast<float>(ev.button.y));
      if (ev.button.button == SDL_BUTTON_LEFT)
        apply(down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp);
      // The left button comes through here too, after its pointer event, so it can be bound like a
      // key.
      if (const char* name = mouse_button_name(ev.button.button)) {
        e.name = name;
        e.down = down;
        apply(InputEvent::Kind::Key);
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return true;
      e.pointer = PointerEvent::kMousePointer;
      e.value = Vec2(static_cast<float>(ev.motion.x), h - static_cast<float>(ev.motion.y));
      apply(InputEvent::Kind::PointerMove);
      // Reuses the event once the position has been applied: the value now holds the relative
      // motion, with y negated to point up.
      e.value = Vec2(static_cast<float>(ev.motion.xrel), -static_cast<float>(ev.motion.yrel));
      return apply(InputEvent::Kind::MouseMotion);
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      e.pointer = finger_pointer(ev.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window from the top left: y 0.25 at height
      // 720 becomes 540.
      e.value = Vec2(ev.tfinger.x * static_cast<float>(screen.width()), (1.0f - ev.tfinger.y) * h);
      return apply(ev.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                   : ev.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                             : InputEvent::Kind::PointerMove);
    case SDL_CONTROLLERDEVICEADDED:
      // For this event `which` is a device index, the number the open call takes. A controller
      // must be open before SDL reports its buttons and axes.
      SDL_GameControllerOpen(ev.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(
          static_cast<SDL_GameControllerButton>(ev.cbutton.button));
      if (!name) return true;
      // The prefix keeps a gamepad's "a" apart from the key "A" once names are in lower case.
      e.name = std::string("pad:") + name;
      e.down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      return apply(InputEvent::Kind::Key);
    }
    case SDL_CONTROLLERAXISMOTION: {
      const char* name =
          SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(ev.caxis.axis));
      if (!name) return true;
      e.name = name;
      // The raw range is -32768 to 32767, so the lowest value would come out just below -1 without
      // the limit.
      e.amount = std::max(-1.0f, static_cast<float>(ev.caxis.value) / 32767.0f);
      return apply(InputEvent::Kind::GamepadAxis);
    }
    case SDL_WINDOWEVENT:
      // Losing focus is passed on as input; other window events return false, leaving them to the
      // caller.
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return apply(InputEvent::Kind::FocusLost);
      return false;
    default:
      return false;
  }
}

}  // namespace engine
