#include "platform/core/engine.h"
#include "platform/render/frame_loop.h"
#include "platform/render/window.h"

namespace engine {

void run_frames(Window& window, Engine& engine) {
  while (window.pump_events()) {
    engine.step(window.frame_seconds());
    window.present();
    window.wait_for_next_frame();
  }
}

}  // namespace engine
