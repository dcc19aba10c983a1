// Frames drawn per second in the window at 1280x720 (on this machine Mesa's
// llvmpipe software renderer under Xvfb), and GL draw calls per frame, for
// the start scene and for the render test level with its thousand objects.
// Each iteration is one whole frame: events, the engine's step (simulation
// and drawing) and the buffer swap. Skips itself where no display opens
// (run it with DISPLAY set, e.g. under xvfb-run).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/window.h"

namespace {

const std::filesystem::path kSource = GAME_SOURCE_DIR;

void BM_RenderFrame(benchmark::State& state, const std::string& scene) {
  std::string why;
  if (!engine::Window::display_available(&why)) {
    state.SkipWithError(("no display can be opened: " + why).c_str());
    return;
  }
  engine::Log::set_echo(false);
  engine::Engine game({kSource / "assets", {}});
  engine::Window window(game);
  if (const std::string error = window.open({}); !error.empty()) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  if (const std::string error = game.load_scene_now(scene); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 10; ++i) {  // warm: glyphs, buffers, the driver's shaders
    window.pump_events();
    game.step(1.0f / 60);
    window.present();
  }
  for (auto _ : state) {
    window.pump_events();
    game.step(1.0f / 60);
    window.present();
  }
  state.SetLabel(game.active_scene_name());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = window.draw_calls();
}

BENCHMARK_CAPTURE(BM_RenderFrame, MainMenu, std::string("MainMenu"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderFrame, RenderCity,
                  (kSource / "tests/platform/render/data/scenes/RenderCity.json").string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
