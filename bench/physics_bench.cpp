// Physics costs: one fixed step of a busy world and a batch of ray casts,
// each through the engine and through Bullet directly on the same world.
//
// The step world: 200 standing capsules (rotation frozen, as characters
// are), 300 static boxes (floor, four walls and pillars) and 500 fast
// projectiles (mass 1, 80 m/s). Ten projectiles are fired again every step,
// so the world stays equally busy. Both versions build the world in the same
// order with the same settings, so they simulate the same thing; each run
// is a fixed number of steps from a fresh world.
//
// Allocations are counted with a global operator new hook: the "allocs"
// counter is the number of heap allocations per step, Bullet's own included
// (compare the engine figure with the raw one).

#include <benchmark/benchmark.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include "bench/allocation_counter.h"

namespace {

// Only HitCounter adds to this, so it stays 0 while a RawWorld runs. run_steps zeroes it after the
// warm-up and reads it once the counted steps are done.
long g_contacts = 0;  // contact reports received by the engine world's behaviours

}  // namespace

namespace {

using engine::Vec3;

// One step is 0.02 s, so the 300 counted steps of a run cover 6 s of simulated time.
constexpr float kDt = 0.02f;
constexpr int kSteps = 300;
// With 500 projectiles and 10 fired again each step, a given shot comes round every 50 steps,
// which is 1 s of flight at kDt.
constexpr int kCapsules = 200, kStatics = 300, kProjectiles = 500, kRefirePerStep = 10;
constexpr float kArena = 50;  // half size

// The layout both worlds are built from.
struct Layout {
  // The position is the centre and the size holds full edge lengths; Bullet's box shape wants half
  // of them, so RawWorld halves the size.
  struct Box {
    Vec3 pos, size;
  };
  std::vector<Box> statics;
  std::vector<Vec3> capsules;
  // Parallel lists: index i in both belongs to the same shot, at creation and at each refire.
  std::vector<Vec3> shot_pos, shot_dir;

  // The fixed seed repeats the layout from run to run. The order of the draws decides every value,
  // so an extra draw anywhere shifts all that follow it.
  Layout() {
    std::mt19937 rng(7);
    // Positions fall between -47 and 47, which keeps everything clear of the walls, whose inner
    // faces stand at 49.5.
    std::uniform_real_distribution<float> u(-kArena + 3, kArena - 3);
    std::uniform_real_distribution<float> unit(-1, 1);
    // The floor is 1 thick and centred at -0.5, so its top lies at y = 0, and the 10 high walls
    // centred at 5 stand on it.
    statics.push_back({Vec3(0, -0.5f, 0), Vec3(2 * kArena, 1, 2 * kArena)});
    statics.push_back({Vec3(kArena, 5, 0), Vec3(1, 10, 2 * kArena)});
    statics.push_back({Vec3(-kArena, 5, 0), Vec3(1, 10, 2 * kArena)});
    statics.push_back({Vec3(0, 5, kArena), Vec3(2 * kArena, 10, 1)});
    statics.push_back({Vec3(0, 5, -kArena), Vec3(2 * kArena, 10, 1)});
    // The floor and walls already take five places, so this adds 295 pillars, each 2 high and
    // centred at 1 to stand on the floor.
    while (statics.size() < kStatics)
      statics.push_back({Vec3(u(rng), 1, u(rng)), Vec3(1, 2, 0.5f)});
    for (int i = 0; i < kCapsules; ++i) capsules.push_back(Vec3(u(rng), 1.0f, u(rng)));
    for (int i = 0; i < kProjectiles; ++i) {
      shot_pos.push_back(Vec3(u(rng), 1.2f, u(rng)));
      // The fixed upward part also keeps the vector's length above zero, so the division below is
      // always defined.
      Vec3 d(unit(rng), 0.05f, unit(rng));
      shot_dir.push_back(d / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
  }
};

// Built on the first call and shared from then on, so both worlds read the very same numbers.
const Layout& layout() {
  static const Layout l;
  return l;
}

// ------------------------------------------------------------ through the engine

// Counts the contacts its object is told about, like a game behaviour would.
class HitCounter : public engine::Component {
 public:
  // Capsules and shots both carry this component, so a contact reported to both of its objects
  // counts twice.
  void on_collision_enter(const engine::Collision&) override { ++g_contacts; }
  void on_trigger_enter(engine::Collider&) override { ++g_contacts; }
};

// Members are initialised in the order declared: the engine needs the folder, and the physics
// reference needs the engine. The shots are plain pointers to components and own nothing.
struct EngineWorld {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "physics_bench";
  engine::Engine e{{dir, {}}};
  engine::PhysicsWorld& physics = e.service<engine::PhysicsWorld>();
  std::vector<engine::RigidBody*> shots;
  int next = 0;

  EngineWorld() {
    const Layout& l = layout();
    for (const auto& b : l.statics) {
      engine::GameObject& o = e.create_object("Static");
      o.transform().set_position(b.pos);
      o.add_component<engine::BoxCollider>()->set_size(b.size);
    }
    for (const Vec3& p : l.capsules) {
      engine::GameObject& o = e.create_object("Soldier");
      o.transform().set_position(p);
      o.add_component<engine::CapsuleCollider>();
      auto* rb = o.add_component<engine::RigidBody>();
      rb->set_mass(70);
      rb->set_freeze_rotation(true);
      o.add_component<HitCounter>();
    }
    for (std::size_t i = 0; i < l.shot_pos.size(); ++i) {
      engine::GameObject& o = e.create_object("Shot");
      o.transform().set_position(l.shot_pos[i]);
      o.add_component<engine::SphereCollider>()->set_radius(0.1f);
      // No mass is set here, so the component's own default applies; RawWorld passes 1 for the
      // same shot.
      auto* rb = o.add_component<engine::RigidBody>();
      rb->set_velocity(l.shot_dir[i] * 80.0f);
      o.add_component<HitCounter>();
      shots.push_back(rb);
    }
  }

  // Puts the next ten shots back at their starting place and speed, wrapping from 499 to 0, then
  // runs the physics service alone, not a whole engine step. RawWorld::step must refire the same
  // shots in the same order for the two to stay comparable.
  void step() {
    const Layout& l = layout();
    for (int k = 0; k < kRefirePerStep; ++k, next = (next + 1) % kProjectiles) {
      shots[next]->transform().set_position(l.shot_pos[next]);
      shots[next]->set_velocity(l.shot_dir[next] * 80.0f);
    }
    physics.fixed_step(e, kDt);
  }
};

// ------------------------------------------------------------- Bullet directly

struct RawWorld {
  // Bullet's world keeps pointers to the four parts above it, so they are declared first and
  // outlive it. The shapes and objects come after the world and are therefore destroyed before it,
  // which is why the destructor has to detach them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btRigidBody*> shots;
  int next = 0;

  static btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

  // Makes a moving body, hands its ownership to the objects list and adds it to the world; the
  // returned pointer is only borrowed. The shape must outlive the body, and the inertia has to be
  // worked out before the construction info is filled.
  btRigidBody* body(btCollisionShape* shape, const Vec3& pos, float mass, float ccd) {
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(bt(pos));
    auto* rb = new btRigidBody(info);
    // No linear damping; the angular value is about 0.0488. Bullet scales the spin by (1 -
    // damping) to the power of the step time, so here by exp(-0.05 * 0.02), about 0.999 a step.
    rb->setDamping(0, btScalar(1 - std::exp(-0.05)));
    // A body that moves further than this in one step is swept along its path. A shot covers 80 *
    // 0.02 = 1.6 m a step, far more than its 0.1 threshold and than a 0.5 thick pillar, which it
    // could otherwise jump over.
    rb->setCcdMotionThreshold(ccd);
    rb->setCcdSweptSphereRadius(ccd * btScalar(0.9));
    objects.emplace_back(rb);
    world.addRigidBody(rb);
    return rb;
  }

  RawWorld() {
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    // Bounds are then refreshed for active objects only, not for the 300 static boxes in every
    // step.
    world.setForceUpdateAllAabbs(false);
    const Layout& l = layout();
    for (const auto& b : l.statics) {
      shapes.push_back(std::make_unique<btBoxShape>(bt(b.size * 0.5f)));
      auto* o = new btCollisionObject;
      o->setCollisionShape(shapes.back().get());
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      btTransform t;
      t.setIdentity();
      t.setOrigin(bt(b.pos));
      o->setWorldTransform(t);
      objects.emplace_back(o);
      world.addCollisionObject(o);
    }
    for (const Vec3& p : l.capsules) {
      // Bullet's capsule height leaves out the round ends: 1 plus twice 0.5 makes 2 in all, so a
      // centre at y = 1 puts the foot on the floor.
      shapes.push_back(std::make_unique<btCapsuleShape>(btScalar(0.5), btScalar(1)));
      btRigidBody* rb = body(shapes.back().get(), p, 70, 0.5f);
      // A zero angular factor stops contacts from turning the capsule, matching
      // set_freeze_rotation in EngineWorld.
      rb->setAngularFactor(btVector3(0, 0, 0));
    }
    for (std::size_t i = 0; i < l.shot_pos.size(); ++i) {
      shapes.push_back(std::make_unique<btSphereShape>(btScalar(0.1)));
      btRigidBody* rb = body(shapes.back().get(), l.shot_pos[i], 1, 0.1f);
      rb->setLinearVelocity(bt(l.shot_dir[i] * 80.0f));
      shots.push_back(rb);
    }
  }
  // The objects are freed before the world, whose own destructor still visits whatever is
  // registered with it, so each one is taken out first.
  ~RawWorld() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  void step() {
    const Layout& l = layout();
    for (int k = 0; k < kRefirePerStep; ++k, next = (next + 1) % kProjectiles) {
      // Starting from the current transform keeps the shot's rotation and changes only its place.
      btTransform t = shots[next]->getWorldTransform();
      t.setOrigin(bt(l.shot_pos[next]));
      shots[next]->setWorldTransform(t);
      // Setting the world transform does not touch the interpolation transform, which would
      // otherwise stay at the old place.
      shots[next]->setInterpolationWorldTransform(t);
      shots[next]->setLinearVelocity(bt(l.shot_dir[next] * 80.0f));
      // A shot that has come to rest may be asleep, and a sleeping body would not move off with
      // its new velocity.
      shots[next]->activate(true);
    }
    // Zero substeps makes Bullet advance by exactly one step of the given length, with no
    // left-over time carried between calls.
    world.stepSimulation(kDt, 0, kDt);
  }
};

// Works for any World with a default constructor and a step(). Building, warming up and destroying
// the world happen with the timer paused, and the allocation count is read around the counted
// steps only.
template <class World>
void run_steps(benchmark::State& state) {
  long allocs = 0, steps = 0, contacts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    for (int i = 0; i < 20; ++i) w->step();  // warm up: pairs and pools exist
    g_contacts = 0;
    state.ResumeTiming();
    const long before = static_cast<long>(g_allocations.load());
    for (int i = 0; i < kSteps; ++i) w->step();
    allocs += static_cast<long>(g_allocations.load()) - before;
    steps += kSteps;
    contacts += g_contacts;
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["allocs_per_step"] = double(allocs) / double(steps);
  // An inverted rate is time divided by steps: 1,500 steps in 3 s would show as 0.002 s.
  state.counters["s_per_step"] =
      benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (contacts > 0) state.counters["contacts_per_step"] = double(contacts) / double(steps);
}

void BM_EngineStep(benchmark::State& state) {
  run_steps<EngineWorld>(state);
}
void BM_RawBulletStep(benchmark::State& state) {
  run_steps<RawWorld>(state);
}
// The time reported per iteration covers all 300 steps; s_per_step gives the cost of one. Five
// iterations make 1,500 steps.
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMillisecond)->Iterations(5);

// -------------------------------------------------------------------- casts

constexpr int kRays = 10000, kRayBoxes = 1000;

// Boxes and rays lie in a flat slab: box centres stay within 10 of y = 0, rays start at y = 0 and
// their directions are squeezed vertically before being brought to length 1.
struct Rays {
  std::vector<Layout::Box> boxes;
  std::vector<Vec3> from, dir;
  Rays() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-100, 100), unit(-1, 1);
    for (int i = 0; i < kRayBoxes; ++i)
      boxes.push_back({Vec3(u(rng), u(rng) * 0.1f, u(rng)), Vec3(2, 2, 2)});
    for (int i = 0; i < kRays; ++i) {
      from.push_back(Vec3(u(rng), 0, u(rng)));
      Vec3 d(unit(rng), unit(rng) * 0.1f, unit(rng));
      dir.push_back(d / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
  }
};
const Rays& rays() {
  static const Rays r;
  return r;
}

void BM_EngineRaycast(benchmark::State& state) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "physics_bench";
  engine::Engine e{{dir, {}}};
  engine::PhysicsWorld& physics = e.service<engine::PhysicsWorld>();
  for (const auto& b : rays().boxes) {
    engine::GameObject& o = e.create_object("Box");
    o.transform().set_position(b.pos);
    o.add_component<engine::BoxCollider>()->set_size(b.size);
  }
  // One step before the casts, as in the raw version, outside both the timed loop and the
  // allocation count.
  physics.fixed_step(e, kDt);
  long hits = 0;
  const long before = static_cast<long>(g_allocations.load());
  for (auto _ : state) {
    for (int i = 0; i < kRays; ++i) {
      engine::RaycastHit hit;
      hits += physics.raycast(rays().from[i], rays().dir[i], 100, &hit);
    }
  }
  state.counters["hits"] = double(hits) / double(state.iterations());
  state.counters["allocs_per_batch"] =
      double(static_cast<long>(g_allocations.load()) - before) / double(state.iterations());
}

void BM_RawBulletRaycast(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (const auto& b : rays().boxes) {
    // Half extents of 1 stand for the size of 2 that Rays gives every box; the two must change
    // together.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(1, 1, 1)));
    objects.push_back(std::make_unique<btCollisionObject>());
    objects.back()->setCollisionShape(shapes.back().get());
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(b.pos.x, b.pos.y, b.pos.z));
    objects.back()->setWorldTransform(t);
    world.addCollisionObject(objects.back().get());
  }
  world.stepSimulation(kDt, 0, kDt);
  long hits = 0;
  const long before = static_cast<long>(g_allocations.load());
  for (auto _ : state) {
    for (int i = 0; i < kRays; ++i) {
      const Vec3& f = rays().from[i];
      // Bullet takes an end point rather than a direction and a distance. The directions have
      // length 1, so this reaches the same 100 units as the engine's cast.
      const Vec3 t = f + rays().dir[i] * 100.0f;
      btVector3 from(f.x, f.y, f.z), to(t.x, t.y, t.z);
      // Made anew for each ray, because it keeps the closest hit so far and would cut the next ray
      // short.
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      // The same exact ray test as the engine's casts, for a fair baseline.
      cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      world.rayTest(from, to, cb);
      hits += cb.hasHit();
    }
  }
  state.counters["hits"] = double(hits) / double(state.iterations());
  state.counters["allocs_per_batch"] =
      double(static_cast<long>(g_allocations.load()) - before) / double(state.iterations());
  // The objects are declared after the world and so are freed first; they have to leave it before
  // that.
  for (auto& o : objects) world.removeCollisionObject(o.get());
}

// One iteration is the whole batch of 10,000 rays, so 1 ms here means 0.1 microseconds a ray.
BENCHMARK(BM_EngineRaycast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBulletRaycast)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
