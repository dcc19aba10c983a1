// Cost of one fixed step of a particle system holding 1,000 live particles
// that sweep against colliders every step: a gun firing into a ring of walls,
// refilled to its maximum each step as hit particles die.
//
// Run from the release build: build/release/bench/particles_bench

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "platform/core/engine.h"
#include "platform/math/random.h"
#include "platform/particles/particle_simulation.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

#include "bench/allocation_counter.h"

namespace {

using namespace engine;

// Counts the hit reports that reach the gun's object.
class HitCounter : public Component {
 public:
  long hits = 0;
  void on_particle_hit(const ParticleHit& hit) override {
    hits += static_cast<long>(hit.events.size());
  }
};

void particle_step(benchmark::State& state, bool collide) {
  const auto dir = std::filesystem::temp_directory_path() / "particles_bench";
  std::filesystem::create_directories(dir);
  Engine engine(Engine::Options{dir, {}});
  Random::seed(1);
  // A closed room 12 units across, so that every particle hits something
  // within about 0.6 s, with 50 crates scattered inside it.
  auto box = [&](const Vec3& at, const Vec3& size) {
    GameObject& w = engine.create_object("Wall");
    w.transform().set_position(at);
    w.add_component<BoxCollider>()->set_size(size);
  };
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      Vec3 at(0), size(13);
      at[axis] = side * 6.5f;
      size[axis] = 1;
      box(at, size);
    }
  for (int i = 0; i < 50; ++i)
    box(Vec3(Random::range(-5.0f, 5.0f), Random::range(-5.0f, 5.0f), Random::range(-5.0f, 5.0f)),
        Vec3(0.5f));
  GameObject& gun = engine.create_object("Gun");
  auto* counter = gun.add_component<HitCounter>();
  auto* ps = gun.add_component<ParticleSystem>();
  ps->main().max_particles = 1000;
  ps->main().start_lifetime = 100;
  ps->main().start_speed = 10;
  ps->shape().angle = 180;               // every direction
  ps->emission().rate_over_time = 1e6f;  // refill to the maximum each step
  ps->collision().enabled = collide;
  ps->play();
  engine.run_frames(50, 0.02f);  // fill up and reach a steady flow

  PhysicsWorld& world = engine.service<PhysicsWorld>();
  ParticleSimulation& sim = engine.service<ParticleSimulation>();
  (void)world;
  const long hits_before = counter->hits;
  long live = 0;
  const long allocs_before = g_allocations.load();
  for (auto _ : state) {
    sim.fixed_step(engine, 0.02f);
    live += ps->particle_count();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["live"] = static_cast<double>(live) / steps;
  state.counters["hits_per_step"] = static_cast<double>(counter->hits - hits_before) / steps;
  state.counters["allocs_per_step"] =
      static_cast<double>(g_allocations.load() - allocs_before) / steps;
}

void BM_ParticleStepColliding(benchmark::State& state) {
  particle_step(state, true);
}
void BM_ParticleStepNoCollision(benchmark::State& state) {
  particle_step(state, false);
}
BENCHMARK(BM_ParticleStepColliding)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleStepNoCollision)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
