#include <emscripten.h>

#include <utility>

#include "platform/core/engine.h"
#include "platform/render/frame_loop.h"
#include "platform/render/window.h"

namespace engine {
namespace {

struct Loop {
  Window* window;
  Engine* engine;
  std::function<void()> after_step;
};

void one_frame(void* arg) {
  const Loop& loop = *static_cast<Loop*>(arg);
  if (!loop.window->pump_events()) {
    emscripten_cancel_main_loop();
    return;
  }
  loop.engine->step(loop.window->frame_seconds());
  if (loop.after_step) loop.after_step();
  loop.window->present();
}

}  // namespace

void run_frames(Window& window, Engine& engine, std::function<void()> after_step) {
  // Lives as long as the page; one loop per page.
  static Loop loop;
  loop = {&window, &engine, std::move(after_step)};
  // At the browser's own frame rate (0: its animation frames), returning
  // to it between frames.
  emscripten_set_main_loop_arg(one_frame, &loop, 0, false);
}

}  // namespace engine
