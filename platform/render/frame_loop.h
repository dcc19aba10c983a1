#pragma once
// Plays the running scene in an open window, one engine step and one drawn
// frame at a time, until the window is closed.
//
// On the desktop the loop runs here and paces itself to the target frame
// rate (see Window::wait_for_next_frame); run_frames returns once the window
// is closed. In the browser the page calls each frame from its animation
// frames and run_frames returns at once, so the window and the engine must
// outlive the caller (the browser's entry point keeps them for the page's
// life): a frame there never sleeps or waits. `after_step`, when given,
// runs after each engine step, before the frame is shown.

#include <functional>

namespace engine {

class Engine;
class Window;

void run_frames(Window& window, Engine& engine, std::function<void()> after_step = {});

}  // namespace engine
