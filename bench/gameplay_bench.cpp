// Costs of the test gameplay level (tests/game/data, scene "GamePlay"),
// headless: its first load in a fresh engine, and the heap allocations of a
// steady frame in play (story and mission dialogs confirmed, the intro over,
// the countdown running).
//
// Run from the release build: build/release/bench/gameplay_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/mission/GameManager.h"
#include "game/mission/Timer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/widget_driver.h"

#include "bench/allocation_counter.h"

namespace {

using namespace engine;

std::filesystem::path level_assets() {
  return std::filesystem::path(GAME_SOURCE_DIR) / "tests" / "game" / "data";
}

// An empty settings folder of its own, so that stored progress starts fresh.
std::filesystem::path store_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "mission-game-gameplay-bench";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::unique_ptr<Engine> make_engine() {
  Log::set_echo(false);
  return std::make_unique<Engine>(Engine::Options{level_assets(), store_dir()});
}

// The level's first load in an engine that has loaded nothing yet: every
// clip, template and service is made afresh.
void BM_GameplayFirstLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto e = make_engine();
    state.ResumeTiming();
    if (!e->load_scene_now("GamePlay").empty()) state.SkipWithError("load failed");
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameplayFirstLoad)->Unit(benchmark::kMillisecond);

// The level loaded again into the same engine.
void BM_GameplayReload(benchmark::State& state) {
  auto e = make_engine();
  if (!e->load_scene_now("GamePlay").empty()) state.SkipWithError("load failed");
  for (auto _ : state)
    if (!e->load_scene_now("GamePlay").empty()) state.SkipWithError("load failed");
}
BENCHMARK(BM_GameplayReload)->Unit(benchmark::kMillisecond);

void BM_GameplayFrameAllocations(benchmark::State& state) {
  auto e = make_engine();
  if (!e->load_scene_now("GamePlay").empty()) {
    state.SkipWithError("load failed");
    return;
  }
  auto click = [&](const std::string& path) {
    if (!WidgetDriver::click(*e, path).empty()) state.SkipWithError(("no button " + path).c_str());
    e->step(0.02f);
  };
  e->step(0.02f);  // the set-up
  click("Canvas/StoryDialog/StoryOK");
  click("Canvas/MissionDialog/MissionOK");
  e->run_seconds(11, 0.02f);  // the intro; then the countdown runs
  Timer* timer = GameManager::instance ? GameManager::instance->TimerRef.get() : nullptr;
  if (!timer || timer->stop || e->clock().time_scale() != 1) {
    state.SkipWithError("the level is not in play");
    return;
  }
  e->run_frames(50, 0.02f);  // every list and queue at its size
  std::size_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load();
    e->step(0.02f);
    allocations += g_allocations.load() - before;
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(frames, 1));
}
// 5,000 frames are 100 s of the countdown's 300: the level stays in play.
BENCHMARK(BM_GameplayFrameAllocations)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
