// Costs of the drivable car: a frame with the car driving round a wide
// circle against the same frame with the car parked, and the heap
// allocations of each once warm.
//
// Counters per frame: allocations_per_frame (every operator new of the
// process), physics_us (the physics world's step, the wheels included) and
// outside_physics_us (the rest of the frame: input, the controller's
// callbacks, the engine sound, wheel models, the chase camera). The cost of
// driving outside the physics step is the difference of the two frames'
// outside_physics_us.
//
// Build with the release preset and run build/release/bench/vehicles_bench.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/subsystem.h"
#include "platform/input/virtual_input.h"

// Counts every heap allocation of the process. (GCC cannot see that these
// replacements pair malloc with free on both sides.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<std::size_t> g_allocations{0};
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// Two services around the physics world in the fixed phase (it runs at
// order -100) time its step.
double g_physics_seconds = 0;
Clock::time_point g_step_start;
struct BeforePhysics : Subsystem {
  explicit BeforePhysics(Engine&) {}
  int order() const override { return -101; }
  void fixed_step(Engine&, float) override { g_step_start = Clock::now(); }
};
struct AfterPhysics : Subsystem {
  explicit AfterPhysics(Engine&) {}
  int order() const override { return -99; }
  void fixed_step(Engine&, float) override {
    g_physics_seconds += std::chrono::duration<double>(Clock::now() - g_step_start).count();
  }
};

// A level-sized flat ground, the car with its engine sound and four wheel
// models, the main camera chasing it.
constexpr const char* kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
  {"name": "CarControls"},
  {"name": "Car", "tag": "Car", "position": [0, 1, 0], "components": [
    {"type": "Rigidbody", "mass": 1200},
    {"type": "BoxCollider", "size": [1.8, 0.8, 4]},
    {"type": "CarController", "control_panel": "CarControls",
     "engine_source": "Car/Sounds/Engine",
     "wheel_models": ["Car/FL", "Car/FR", "Car/RL", "Car/RR"]}],
   "children": [
    {"name": "Sounds", "children": [
      {"name": "Engine", "components": [{"type": "AudioSource", "clip": "car_engine", "loop": true}]}]},
    {"name": "FL"}, {"name": "FR"}, {"name": "RL"}, {"name": "RR"}]},
  {"name": "Main Camera", "position": [0, 3, -6], "components": [
    {"type": "CarChaseCamera", "target": "Car"}]}]})";

std::filesystem::path bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "mission-game-vehicles-bench";
    std::filesystem::create_directories(d / "scenes");
    std::ofstream(d / "scenes" / "Drive.json") << kScene;
    std::ofstream(d / "scenes" / "build.json") << R"({"scenes": ["Drive"]})";
    return d;
  }();
  return dir;
}

void run_car(benchmark::State& state, float throttle, float steer) {
  Log::set_echo(false);
  Engine e({bench_dir(), {}});
  e.service<BeforePhysics>();
  e.service<AfterPhysics>();
  if (!e.load_scene_now("Drive").empty()) {
    state.SkipWithError("load failed");
    return;
  }
  auto& input = e.service<VirtualInput>();
  input.set_axis("Vertical", throttle);
  input.set_axis("Horizontal", steer);
  // Warm: the car is up to speed on its circle (or parked and asleep).
  e.run_frames(500, 0.02f);
  g_physics_seconds = 0;
  const std::size_t allocations = g_allocations.load();
  const auto start = Clock::now();
  for (auto _ : state) e.step(0.02f);
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocations_per_frame"] =
      static_cast<double>(g_allocations.load() - allocations) / frames;
  state.counters["physics_us"] = g_physics_seconds * 1e6 / frames;
  state.counters["outside_physics_us"] = (total - g_physics_seconds) * 1e6 / frames;
}

void BM_CarDriving(benchmark::State& state) {
  run_car(state, 0.6f, 0.5f);
}
BENCHMARK(BM_CarDriving);

void BM_CarAtRest(benchmark::State& state) {
  run_car(state, 0, 0);
}
BENCHMARK(BM_CarAtRest);

}  // namespace

BENCHMARK_MAIN();
