// The whole headless demonstration of `mission_game`: the scenario runner
// plays level 1 under assets/demo/level1.json with the progress reporter
// watching, from a fresh engine to the script's end, as the executable does
// without a display (unpaced, silent, progress lines thrown away).
//
// "x_real_time" is the game time played per second of wall time: how many
// times faster than a player would see it the level runs headless.
// "x_cpu_time" is the same per second of the process's processor time: the
// wall time also holds the store's synced writes (a few per run), which the
// disk and the machine's load decide.
//
// Run from the release build: build/release/bench/demo_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "app/progress_reporter.h"
#include "app/runner/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

std::filesystem::path assets() {
  return std::filesystem::path(GAME_SOURCE_DIR) / "assets";
}

// The reporter as the demonstration runs it, noting how much game time the
// run played.
class TimedReporter : public app::ProgressReporter {
 public:
  using ProgressReporter::ProgressReporter;
  void finished(engine::Engine& e, const std::string& error) override {
    ProgressReporter::finished(e, error);
    game_seconds = e.clock().time();
  }
  double game_seconds = 0;
};

// The store's folder: none (a temporary folder of the runner's own, on
// whatever disk the system keeps them, as the executable plays it), or a
// folder in memory (/dev/shm), where a synced write costs nothing, so that
// the figure is the game's alone.
std::optional<std::filesystem::path> store_folder(bool in_memory) {
  if (!in_memory) return std::nullopt;
  const std::filesystem::path dir = "/dev/shm/mission-game-demo-bench";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  return dir;
}

void BM_DemoLevel1(benchmark::State& state) {
  engine::Log::set_echo(false);
  const bool in_memory = state.range(0) != 0;
  std::ostream discard(nullptr);
  const std::filesystem::path script = assets() / "demo" / "level1.json";
  double game = 0, wall = 0, cpu = 0;
  bool won = true;
  for (auto _ : state) {
    state.PauseTiming();
    const std::optional<std::filesystem::path> store = store_folder(in_memory);
    if (in_memory && !std::filesystem::is_directory(*store)) {
      state.SkipWithError("no folder in memory (/dev/shm) here");
      return;
    }
    state.ResumeTiming();
    TimedReporter reporter(discard);
    app::ScenarioRunner runner({assets(), std::nullopt, store, &reporter}, discard);
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    const std::string error = runner.run_file(script);
    cpu += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    game += reporter.game_seconds;
    won = won && !reporter.results().empty() && reporter.results().back().won;
  }
  if (!won) state.SkipWithError("the demonstration did not win its level");
  state.counters["game_s"] = game / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = wall > 0 ? game / wall : 0;
  state.counters["x_cpu_time"] = cpu > 0 ? game / cpu : 0;
}
// Argument: 0 with the store on disk, 1 with it in memory.
BENCHMARK(BM_DemoLevel1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
