// Costs of the player's vehicles: a frame with the car driving round a wide
// circle against the same frame with the car parked, a frame with the plane
// flying a turn with both guns firing against the same frame with the plane
// at rest in the air, and the heap allocations of each once warm.
//
// Counters per frame: allocations_per_frame (every operator new of the
// process), physics_us (the physics world's step, the wheels included) and
// outside_physics_us (the rest of the frame: input, the controller's
// callbacks, the engine sound, wheel models, the chase camera; for the plane
// its flight step, aiming ray, guns' particles and hits, sounds and follow
// camera). The cost of driving (flying) outside the physics step is the
// difference of the two frames' outside_physics_us.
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
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/subsystem.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/slider.h"

#include "bench/allocation_counter.h"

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

// The plane in the air over a ground its bullets strike, with its flight,
// sound and gun components, the throttle slider and the follow camera.
constexpr const char* kPlaneScene = R"({"objects": [
  {"name": "Ground", "position": [0, -50, 0],
   "components": [{"type": "BoxCollider", "size": [2000, 1, 2000]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "CrossHair", "components": [{"type": "RectTransform", "sizeDelta": [32, 32]}]},
    {"name": "Throttle", "components": [{"type": "RectTransform", "sizeDelta": [160, 30]},
      {"type": "Slider", "onValueChanged": [
        {"target": "Plane", "component": "PlaneController", "operation": "PlaneForward"}]}]}]},
  {"name": "Plane", "tag": "Plane", "layer": 10, "position": [0, 0, 0], "components": [
    {"type": "Rigidbody", "useGravity": false, "mass": 500},
    {"type": "CapsuleCollider", "direction": 2, "height": 3, "radius": 0.5},
    {"type": "AeroplaneController"},
    {"type": "AeroplaneUserInput", "throttle_slider": "Canvas/Throttle"},
    {"type": "AeroplaneAudio", "wind_source": "Plane/Wind", "engine_source": "Plane/Engine"},
    {"type": "PlaneController", "planeBody": "Plane/Model/Body", "crossHair": "Canvas/CrossHair",
     "mainCam": "Camera", "bullets": ["Plane/GunL", "Plane/GunR"], "fireRate": 20,
     "planeSlider": "Canvas/Throttle"}],
   "children": [
    {"name": "Robot", "active": false},
    {"name": "Model", "children": [{"name": "Body"}]},
    {"name": "Wind", "components": [{"type": "AudioSource", "clip": "wind", "loop": true}]},
    {"name": "Engine", "components": [{"type": "AudioSource", "clip": "helicopter", "loop": true}]},
    {"name": "GunL", "position": [-1, 0, 1.5], "components": [
      {"type": "ParticleSystem", "main": {"startLifetime": 2, "startSpeed": 200, "maxParticles": 100,
        "playOnAwake": false}, "shape": {"enabled": false},
       "collision": {"enabled": true, "collidesWith": 513}},
      {"type": "BulletScript", "damage": 3},
      {"type": "AudioSource", "clip": "helicopter", "loop": true}],
     "children": [{"name": "Flash"}]},
    {"name": "GunR", "position": [1, 0, 1.5], "components": [
      {"type": "ParticleSystem", "main": {"startLifetime": 2, "startSpeed": 200, "maxParticles": 100,
        "playOnAwake": false}, "shape": {"enabled": false},
       "collision": {"enabled": true, "collidesWith": 513}}],
     "children": [{"name": "Flash"}]}]},
  {"name": "Camera", "position": [0, 3, -8], "rotation": [20, 0, 0], "components": [
    {"type": "Camera"},
    {"type": "CameraSmoothFollow", "target": "Plane", "distance": 8, "height": 3}]}]})";

std::filesystem::path bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "mission-game-vehicles-bench";
    std::filesystem::create_directories(d / "scenes");
    std::ofstream(d / "scenes" / "Drive.json") << kScene;
    std::ofstream(d / "scenes" / "Fly.json") << kPlaneScene;
    std::ofstream(d / "scenes" / "build.json") << R"({"scenes": ["Drive", "Fly"]})";
    return d;
  }();
  return dir;
}

// Times frames of a warm engine into the counters.
void measure(benchmark::State& state, Engine& e) {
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
  measure(state, e);
}

// The plane turning a circle at full throttle with both guns firing, or
// hanging still in the air with the stick centred and the guns quiet.
void run_plane(benchmark::State& state, bool flying) {
  Log::set_echo(false);
  Engine e({bench_dir(), {}});
  e.service<BeforePhysics>();
  e.service<AfterPhysics>();
  if (!e.load_scene_now("Fly").empty()) {
    state.SkipWithError("load failed");
    return;
  }
  if (flying) {
    GameObject* slider = e.find_by_path("Canvas/Throttle");
    if (auto* throttle = slider ? slider->get_component<Slider>() : nullptr) throttle->set_value(1);
    auto& input = e.service<VirtualInput>();
    input.set_axis("Horizontal", 1);
    input.press("FireBullets");
  }
  // Warm: up to speed on its circle, the guns' particles at their steady count.
  e.run_frames(500, 0.02f);
  measure(state, e);
}

void BM_CarDriving(benchmark::State& state) {
  run_car(state, 0.6f, 0.5f);
}
BENCHMARK(BM_CarDriving);

void BM_CarAtRest(benchmark::State& state) {
  run_car(state, 0, 0);
}
BENCHMARK(BM_CarAtRest);

void BM_PlaneFlying(benchmark::State& state) {
  run_plane(state, true);
}
BENCHMARK(BM_PlaneFlying);

void BM_PlaneAtRest(benchmark::State& state) {
  run_plane(state, false);
}
BENCHMARK(BM_PlaneAtRest);

}  // namespace

BENCHMARK_MAIN();
