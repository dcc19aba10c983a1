// Frames drawn per second in the window at 1280x720 (on this machine Mesa's
// llvmpipe software renderer under Xvfb), and GL draw calls per frame:
//  - the start scene, and the render test level with its thousand objects;
//  - the shipped level 4 in play: the soldier walking up the road to the
//    enemy camp and firing, the sentries firing back, shadows and effects
//    on; again with the shadow pass off, for what the shadows cost;
//  - the game's start to its first drawn frame (a new engine, window and
//    main menu each iteration).
// Each frame iteration is one whole frame: events, the engine's step
// (simulation and drawing) and the buffer swap. main_thread_share is the
// main thread's CPU time over the frame's wall time (llvmpipe rasterises on
// worker threads of its own; cpu_share counts them all); cpu_ms and main_ms
// are the CPU milliseconds a frame costs in all threads and in the main
// one, which hold when the machine is busy with other work. Skips itself where
// no display opens (run it with DISPLAY set, e.g. under xvfb-run).

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/virtual_input.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/level_play.h"

namespace {

const std::filesystem::path kSource = GAME_SOURCE_DIR;

double cpu_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool open_window(benchmark::State& state, engine::Engine& game, engine::Window& window) {
  std::string why;
  if (!engine::Window::display_available(&why)) {
    state.SkipWithError(("no display can be opened: " + why).c_str());
    return false;
  }
  if (const std::string error = window.open({}); !error.empty()) {
    state.SkipWithError(("no window: " + error).c_str());
    return false;
  }
  (void)game;
  return true;
}

// Frames until the benchmark has enough, with the frame's counters.
void measure_frames(benchmark::State& state, engine::Engine& game, engine::Window& window) {
  double thread_cpu = 0, process_cpu = 0, wall = 0;
  for (auto _ : state) {
    const double t0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const double p0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto w0 = std::chrono::steady_clock::now();
    engine::testing::window_frame(game, window);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    thread_cpu += cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - t0;
    process_cpu += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
  }
  state.SetLabel(game.active_scene_name());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = window.draw_calls();
  state.counters["shadow_calls"] = window.renderer()->shadow_draw_calls();
  const engine::DrawList& drawn = game.service<engine::SceneRenderer>().last_frame();
  state.counters["meshes"] = static_cast<double>(drawn.mesh_count());
  state.counters["casters"] = static_cast<double>(drawn.shadow_caster_count());
  state.counters["particles"] =
      static_cast<double>(drawn.particles.size() + drawn.additive_particles.size());
  if (wall > 0) {
    state.counters["main_thread_share"] = thread_cpu / wall;
    state.counters["cpu_share"] = process_cpu / wall;
  }
  // CPU time of all threads per frame: the work a frame costs, whatever
  // else the machine is running.
  state.counters["cpu_ms"] = process_cpu * 1000 / static_cast<double>(state.iterations());
  state.counters["main_ms"] = thread_cpu * 1000 / static_cast<double>(state.iterations());
}

void BM_RenderFrame(benchmark::State& state, const std::string& scene) {
  engine::Log::set_echo(false);
  engine::Engine game({kSource / "assets", {}});
  engine::Window window(game);
  if (!open_window(state, game, window)) return;
  if (const std::string error = game.load_scene_now(scene); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 10; ++i)  // warm: glyphs, buffers, the driver's shaders
    engine::testing::window_frame(game, window);
  measure_frames(state, game, window);
}

// Level 4 in play. state.range(0): 1 with the shadow pass, 0 without.
void BM_RenderFrame_Level4InPlay(benchmark::State& state) {
  engine::Log::set_echo(false);
  engine::Engine game({kSource / "assets", {}});
  engine::Window window(game);
  if (!open_window(state, game, window)) return;
  window.renderer()->set_shadows(state.range(0) != 0);
  if (const std::string error = engine::testing::start_level(game, window, 3); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Up the road to the camp, gun drawn, firing as he goes.
  if (const std::string error = engine::testing::arm_at_camp(game, window); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  game.service<engine::VirtualInput>().set_axis("Vertical1", 1);
  engine::WidgetDriver::press(game, "Canvas/PlayerControls/Fire");
  for (int i = 0; i < 30; ++i) engine::testing::window_frame(game, window);
  measure_frames(state, game, window);
  engine::WidgetDriver::release(game);
}

// From nothing to the main menu's first frame on the screen.
void BM_StartToFirstFrame(benchmark::State& state) {
  engine::Log::set_echo(false);
  std::string why;
  if (!engine::Window::display_available(&why)) {
    state.SkipWithError(("no display can be opened: " + why).c_str());
    return;
  }
  for (auto _ : state) {
    engine::Engine game({kSource / "assets", {}});
    engine::Window window(game);
    if (const std::string error = window.open({}); !error.empty()) {
      state.SkipWithError(("no window: " + error).c_str());
      return;
    }
    if (const std::string error = game.load_scene_now("MainMenu"); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    engine::testing::window_frame(game, window);
  }
}

BENCHMARK_CAPTURE(BM_RenderFrame, MainMenu, std::string("MainMenu"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderFrame, RenderCity,
                  (kSource / "tests/platform/render/data/scenes/RenderCity.json").string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RenderFrame_Level4InPlay)
    ->ArgName("shadows")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
