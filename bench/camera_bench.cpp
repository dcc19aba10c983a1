// Cost of one frame of the camera and its effects on a moving soldier: the
// follow camera with its line-of-sight cast, a running shake, the noise
// wobble and the objective arrow, plus a particle gun whose hits go through
// its bullet script into a target car. The same frame with those components
// switched off shows what they add; both count heap allocations per frame,
// which a steady frame must not make.
//
// Run from the release build: build/release/bench/camera_bench

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "game/camera/ArrowLookAt.h"
#include "game/camera/CameraShake.h"
#include "game/camera/CameraSmoothFollow.h"
#include "game/camera/ShakeObject.h"
#include "game/mission/CamStats.h"
#include "game/mission/GameManager.h"
#include "game/player/BulletScript.h"
#include "game/vehicles/CarDamage.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/math/random.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

#include "bench/allocation_counter.h"

namespace {

using namespace engine;

// Walks the soldier round a circle, so that the camera always has work.
class Walker : public Component {
 public:
  void on_update() override {
    transform().rotate_local(Vec3(0, 90 * Time::delta_time(), 0));
    transform().translate(transform().forward() * (3 * Time::delta_time()));
  }
};

void camera_frame(benchmark::State& state, bool live) {
  Log::set_echo(false);
  const auto dir = std::filesystem::temp_directory_path() / "camera_bench";
  std::filesystem::create_directories(dir);
  Engine engine(Engine::Options{dir, {}});
  Random::seed(1);
  engine.service<PhysicsWorld>().set_gravity(Vec3(0));

  // A few walls on the default layer for the line of sight to test against.
  for (int i = 0; i < 20; ++i) {
    GameObject& w = engine.create_object("Wall");
    w.transform().set_position(Vec3(Random::range(-20.0f, 20.0f), 1, Random::range(-20.0f, 20.0f)));
    w.add_component<BoxCollider>()->set_size(Vec3(2, 3, 0.3f));
  }
  GameObject& soldier = engine.create_object("Soldier");
  soldier.add_component<Walker>();
  auto* stats = soldier.add_component<CamStats>();
  stats->distance = 4;
  stats->height = 2;
  stats->heightDamping = 5;

  GameObject& controller = engine.create_object("GameController");
  auto* gm = controller.add_component<GameManager>();
  GameObject& objective = engine.create_object("Objective");
  objective.transform().set_position(Vec3(30, 0, 30));
  gm->objectives = {&objective};

  GameObject& cam = engine.create_object("MainCamera");
  auto* follow = cam.add_component<CameraSmoothFollow>();
  follow->target = &soldier;
  auto* shake = cam.add_component<ShakeObject>();
  GameObject& wobbly = engine.create_object("Wobbly");
  auto* wobble = wobbly.add_component<CameraShake>();
  GameObject& arrow = engine.create_object("Arrow");
  auto* pointer = arrow.add_component<ArrowLookAt>();

  // A gun firing into a target car 15 units off.
  GameObject& car = engine.create_object("TargetCar");
  car.set_tag("car");
  car.transform().set_position(Vec3(100, 0, 15));
  car.add_component<BoxCollider>()->set_size(Vec3(4, 2, 1));
  auto* damage = car.add_component<CarDamage>();
  GameObject& gun = engine.create_object("Gun");
  gun.transform().set_position(Vec3(100, 0, 0));
  auto* ps = gun.add_component<ParticleSystem>();
  ps->main().start_speed = 60;
  ps->emission().rate_over_time = 300;
  ps->shape().angle = 5;
  ps->collision().enabled = true;
  auto* bullets = gun.add_component<BulletScript>();
  bullets->damage = 0;  // keep the car alive for the whole run

  if (!live) {
    for (Component* c : std::initializer_list<Component*>{follow, shake, wobble, pointer, bullets})
      c->set_enabled(false);
  }
  engine.run_frames(50, 0.02f);  // every list, queue and event buffer at its size

  std::size_t allocations = 0, frames = 0;
  for (auto _ : state) {
    if (live && shake->shakeTimer < 0) shake->ShakeCamera(0.025f, 0.3f);
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    engine.step(0.02f);
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  benchmark::DoNotOptimize(damage->health);
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(frames, 1));
}

void BM_CameraEffectsFrameLive(benchmark::State& state) {
  camera_frame(state, true);
}
void BM_CameraEffectsFrameIdle(benchmark::State& state) {
  camera_frame(state, false);
}
BENCHMARK(BM_CameraEffectsFrameLive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraEffectsFrameIdle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
