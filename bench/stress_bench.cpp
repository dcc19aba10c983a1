// A level at full stretch: ground soldiers and stationary shooters in range
// of the player and firing, 500 live projectiles, 10 target cars, and the
// test level's mission controller and interface running, one frame at 60
// frames a second of game time.
//
// Counters:
//   allocations_per_frame  heap allocations of a warm frame (operator new and
//                          Bullet's allocator both counted)
//   outside_physics_ms     the frame's time less its physics steps
//   physics_ms             the physics steps of the frame
//   projectiles            live projectiles at the end
// The argument is the number of enemies, five soldiers to two shooters
// (70: the 50 and 20 of a crowded level).
//
// Build with the release preset and run build/release/bench/stress_bench.

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "game/mission/GameManager.h"
#include "game/mission/Timer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/subsystem.h"
#include "platform/data/prefab.h"
#include "platform/data/settings_store.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/widget_driver.h"

#include "bench/allocation_counter.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60;
constexpr int kProjectiles = 500;
constexpr int kCars = 10;

// Times the physics step: one stopwatch runs just before the physics world
// in the fixed phase, one just after it.
struct PhysicsTimer {
  Clock::time_point started;
  double seconds = 0;
};
PhysicsTimer g_physics;
class PhysicsStart : public engine::Subsystem {
 public:
  explicit PhysicsStart(engine::Engine&) {}
  int order() const override { return -101; }
  void fixed_step(engine::Engine&, float) override { g_physics.started = Clock::now(); }
};
class PhysicsEnd : public engine::Subsystem {
 public:
  explicit PhysicsEnd(engine::Engine&) {}
  int order() const override { return -99; }
  void fixed_step(engine::Engine&, float) override {
    g_physics.seconds += std::chrono::duration<double>(Clock::now() - g_physics.started).count();
  }
};

struct Level {
  engine::Engine engine{{std::string(GAME_SOURCE_DIR) + "/tests/game/data", {}}};
  engine::Prefab stray;
  std::vector<engine::Ref<GameObject>> strays;
  std::size_t next_stray = 0;

  explicit Level(int enemies) {
    engine::Log::set_enabled(false);  // as the ad facade does for the whole run
    engine.settings().set("CurrentLevel", 0);
    if (!engine.load_scene_now("GamePlay").empty()) std::abort();
    // Projectiles (layer 9) pass each other, as in the levels.
    engine.service<engine::PhysicsWorld>().set_layers_collide(9, 9, false);
    engine.service<PhysicsStart>();
    engine.service<PhysicsEnd>();
    engine.step(kDt);
    // Through the story and the mission dialog, as a player would.
    engine::WidgetDriver::click(engine, "Canvas/StoryDialog/StoryOK");
    engine.run_frames(2, kDt);
    engine::WidgetDriver::click(engine, "Canvas/MissionDialog/MissionOK");
    engine.run_frames(2, kDt);
    engine::Time::set_time_scale(1);
    engine.run_seconds(10.5, kDt);  // the intro, after which the countdown starts
    GameManager& gm = *GameManager::instance.get();
    gm.playerHealth = 1e7f;  // he takes every shot and lives
    // The countdown runs, but never ends the level during the measurement.
    if (auto* timer = gm.game_object().get_component<Timer>()) timer->timeLeft = 1e9f;
    GameObject& player = *gm.player.get();
    const Vec3 centre = player.transform().position();

    const engine::Prefab soldier = engine::load_prefab(engine, "GroundSoldier");
    const engine::Prefab shooter = engine::load_prefab(engine, "StationaryShooter");
    const engine::Prefab car = engine::load_prefab(engine, "TargetCar");
    stray = engine::load_prefab(engine, "EnemyBullet");
    const int soldiers = enemies * 5 / 7;
    for (int i = 0; i < enemies; ++i) {
      // Rings 6 to 15 units out, all within the soldiers' range of 300 squared.
      const float angle = static_cast<float>(i) * 2.39996f;
      const float radius = 6 + static_cast<float>(i % 10);
      // On the ground he stands on (his body's centre is 0.9 above it).
      const Vec3 at = centre + Vec3(std::cos(angle) * radius, -0.9f, std::sin(angle) * radius);
      if (i < soldiers) {
        auto* s = engine.instantiate(soldier, at, engine::identity_rotation())
                      ->get_component<EnemyFireGrounded>();
        s->player = &player;
      } else {
        auto* s = engine.instantiate(shooter, at, engine::identity_rotation())
                      ->get_component<EnemyShooting>();
        s->player = &player;
        s->fireRate = 0.5f;
      }
    }
    for (int i = 0; i < kCars; ++i)
      engine.instantiate(car, centre + Vec3(-40 + 8.0f * i, 0, 40), engine::identity_rotation());
    strays.resize(kProjectiles);
  }

  // Keeps 500 projectiles in the air: bullets fired from a grid high over
  // the level, each living 3 s, replaced as they go.
  void top_up() {
    for (int n = 0; n < kProjectiles; ++n) {
      const std::size_t index = next_stray;
      engine::Ref<GameObject>& slot = strays[index];
      next_stray = (next_stray + 1) % strays.size();
      if (slot) continue;
      const Vec3 from(static_cast<float>(index % 25) * 3, 60, static_cast<float>(index / 25) * 3);
      slot = engine.instantiate(stray, from, engine::quat_from_euler({-10, 0, 0}));
      return;
    }
  }
  int live_projectiles() const {
    int n = 0;
    for (const auto& s : strays) n += static_cast<bool>(s);
    return n;
  }
  void frame() {
    for (int i = 0; i < 4; ++i) top_up();
    engine.step(kDt);
  }
};

void BM_StressFrame(benchmark::State& state) {
  btAlignedAllocSetCustom(&counted_malloc, &std::free);
  Level level(static_cast<int>(state.range(0)));
  // Warm: every pool, list and Bullet cache at its working size, and the
  // soldiers' one cycle long over.
  while (level.live_projectiles() < kProjectiles) level.frame();
  for (int i = 0; i < 600; ++i) level.frame();

  long allocations = 0, frames = 0;
  double total = 0;
  g_physics.seconds = 0;
  for (auto _ : state) {
    const auto before = static_cast<long>(g_allocations.load(std::memory_order_relaxed));
    const auto t0 = Clock::now();
    level.frame();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    allocations += static_cast<long>(g_allocations.load(std::memory_order_relaxed)) - before;
    ++frames;
  }
  const double per = 1.0 / static_cast<double>(std::max(frames, 1L));
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) * per;
  state.counters["physics_ms"] = g_physics.seconds * per * 1000;
  state.counters["outside_physics_ms"] = (total - g_physics.seconds) * per * 1000;
  state.counters["projectiles"] = level.live_projectiles();
  state.counters["player_hurt"] = 1e7 - GameManager::instance->playerHealth;
  btAlignedAllocSetCustom(&std::malloc, &std::free);
}
BENCHMARK(BM_StressFrame)->Arg(10)->Arg(70)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
