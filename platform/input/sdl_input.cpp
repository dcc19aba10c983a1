#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input_mapping.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/event_system.h"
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
      return nullptr;
  }
}

int finger_pointer(SDL_FingerID id) {
  return static_cast<int>(static_cast<std::uint64_t>(id) & 0x3fffffff);
}

}  // namespace

void open_sdl_gamepads() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
}

bool handle_sdl_event(const SDL_Event& ev, Engine& engine, InputMapping& mapping) {
  VirtualInput& input = engine.service<VirtualInput>();
  EventSystem& events = engine.service<EventSystem>();
  Screen& screen = engine.service<Screen>();
  const float h = static_cast<float>(screen.height());
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (ev.key.repeat) return true;
      mapping.queue_key(input, SDL_GetKeyName(ev.key.keysym.sym), ev.type == SDL_KEYDOWN);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches also arrive as mouse events on some systems; they come as
      // fingers too, so the copies are dropped.
      if (ev.button.which == SDL_TOUCH_MOUSEID) return true;
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 p(static_cast<float>(ev.button.x), h - static_cast<float>(ev.button.y));
      // A free pointer's left button presses widgets; a captured one (the
      // player aiming) has no place on the screen and acts as a key.
      const bool left = ev.button.button == SDL_BUTTON_LEFT;
      if (left && !mapping.pointer_captured()) {
        if (down)
          events.pointer_down(PointerEvent::kMousePointer, p);
        else
          events.pointer_up(PointerEvent::kMousePointer, p);
        return true;
      }
      if (const char* name = mouse_button_name(ev.button.button))
        mapping.queue_key(input, name, down);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return true;
      if (mapping.pointer_captured()) {
        mapping.queue_mouse_motion(input, static_cast<float>(ev.motion.xrel),
                                   -static_cast<float>(ev.motion.yrel));
        return true;
      }
      events.pointer_move(PointerEvent::kMousePointer, Vec2(static_cast<float>(ev.motion.x),
                                                            h - static_cast<float>(ev.motion.y)));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const Vec2 p(ev.tfinger.x * static_cast<float>(screen.width()), (1.0f - ev.tfinger.y) * h);
      const int id = finger_pointer(ev.tfinger.fingerId);
      if (ev.type == SDL_FINGERDOWN)
        events.pointer_down(id, p);
      else if (ev.type == SDL_FINGERUP)
        events.pointer_up(id, p);
      else
        events.pointer_move(id, p);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      SDL_GameControllerOpen(ev.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(
          static_cast<SDL_GameControllerButton>(ev.cbutton.button));
      if (name)
        mapping.queue_key(input, std::string("pad:") + name, ev.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const char* name =
          SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(ev.caxis.axis));
      if (name)
        mapping.queue_gamepad_axis(input, name, static_cast<float>(ev.caxis.value) / 32767.0f);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys let go while another window has the focus never come back up.
        input.queue([](VirtualInput& vi) { vi.reset_all(); });
        return true;
      }
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        screen.set_size(ev.window.data1, ev.window.data2);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace engine
