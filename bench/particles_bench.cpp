// Cost of one fixed step of a particle system holding 1,000 live particles
// that sweep against colliders every step: a gun firing into a ring of walls,
// refilled to its maximum each step as hit particles die; beside it the same
// sweeps as one plain ray query each.
//
// Run from the release build: build/release/bench/particles_bench

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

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

// A closed room 12 units across, so that every particle hits something
// within about 0.6 s, with 50 crates scattered inside it, and a gun in the
// middle that fills itself up to 1,000 particles flying every way.
struct Room {
  Engine engine;
  HitCounter* counter = nullptr;
  ParticleSystem* gun = nullptr;

  static std::filesystem::path dir() {
    const auto d = std::filesystem::temp_directory_path() / "particles_bench";
    std::filesystem::create_directories(d);
    return d;
  }
  explicit Room(bool collide) : engine(Engine::Options{dir(), {}}) {
    Random::seed(1);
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
    GameObject& g = engine.create_object("Gun");
    counter = g.add_component<HitCounter>();
    gun = g.add_component<ParticleSystem>();
    gun->main().max_particles = 1000;
    gun->main().start_lifetime = 100;
    gun->main().start_speed = 10;
    gun->shape().angle = 180;               // every direction
    gun->emission().rate_over_time = 1e6f;  // refill to the maximum each step
    gun->collision().enabled = collide;
    gun->play();
    engine.run_frames(50, 0.02f);  // fill up and reach a steady flow
  }
};

void particle_step(benchmark::State& state, bool collide) {
  Room room(collide);
  ParticleSimulation& sim = room.engine.service<ParticleSimulation>();
  const long hits_before = room.counter->hits;
  long live = 0;
  const long allocs_before = g_allocations.load();
  for (auto _ : state) {
    sim.fixed_step(room.engine, 0.02f);
    live += room.gun->particle_count();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["live"] = static_cast<double>(live) / steps;
  state.counters["hits_per_step"] = static_cast<double>(room.counter->hits - hits_before) / steps;
  state.counters["allocs_per_step"] =
      static_cast<double>(g_allocations.load() - allocs_before) / steps;
}

// The sweeps of one step of the room's 1,000 particles, each as its own ray
// query through the whole world: the yardstick for BM_ParticleStepColliding.
void BM_ParticleRaysBaseline(benchmark::State& state) {
  Room room(true);
  PhysicsWorld& world = room.engine.service<PhysicsWorld>();
  const float dt = 0.02f;
  const Vec3 gravity = world.gravity() * room.gun->main().gravity_modifier;
  const std::uint32_t mask = room.gun->collision().layer_mask();
  std::vector<std::pair<Vec3, Vec3>> segments;
  for (const Particle& p : room.gun->particles()) {
    const Vec3 v = p.velocity + gravity * dt;
    segments.emplace_back(p.position, p.position + v * dt);
  }
  long hits = 0;
  for (auto _ : state) {
    for (const auto& [from, to] : segments) {
      RaycastHit hit;
      if (world.linecast(from, to, &hit, mask) && hit.game_object) ++hits;
    }
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["live"] = static_cast<double>(segments.size());
  state.counters["hits_per_step"] = static_cast<double>(hits) / steps;
}
BENCHMARK(BM_ParticleRaysBaseline)->Unit(benchmark::kMicrosecond);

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
