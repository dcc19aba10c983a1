#pragma once
// The desktop's device events, from SDL's event queue to the widgets' event
// system (mouse and touch pointers) and the virtual input (keys, mouse
// buttons and motion, gamepads through the mapping). For the window code in
// app/; game code never sees SDL events.

union SDL_Event;

namespace engine {

class Engine;
class InputMapping;

// Applies one event; returns true when it was an input event. Pointer
// positions are turned into screen pixels with y upwards. The mouse's left
// button is the pointer kMousePointer; fingers keep SDL's finger ids, folded
// into non-negative ints.
bool handle_sdl_event(const SDL_Event& event, Engine& engine, InputMapping& mapping);

// Opens the gamepads already plugged in (SDL's game-controller subsystem
// must be initialised); later ones are opened as they are added.
void open_sdl_gamepads();

}  // namespace engine
