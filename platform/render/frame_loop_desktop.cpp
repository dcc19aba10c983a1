/*
 * Runs each desktop frame in a fixed order, with the callback between step and present, until
 * pump_events returns false.
 */
#include "platform/core/engine.h"
#include "platform/render/frame_loop.h"
#include "platform/render/window.h"

namespace engine {

void run_frames(Window& window, Engine& engine, std::function<void()> after_step) {
  while (window.pump_events()) {
    engine.step(window.frame_seconds());
    if (after_step) after_step();
    window.present();
    window.wait_for_next_frame();
  }
}

}  // namespace engine
