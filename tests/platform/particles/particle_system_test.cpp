// Particle systems: emission counts and lifetimes, play and stop, spread,
// collision reports, and a repeatable run.

#include "platform/particles/particle_system.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Keeps every particle report it gets, with the fixed step it came in.
class HitRecorder : public Component {
 public:
  // One callback: the events with one other object in one fixed step, copied so that they outlast
  // the call.
  struct Report {
    int step;
    std::string other;
    std::vector<ParticleCollisionEvent> events;
  };
  std::vector<Report> reports;
  int step = 0;
  // Counting fixed steps lets a test show that two reports came in the same one.
  void on_fixed_update() override { ++step; }
  void on_particle_hit(const ParticleHit& hit) override {
    reports.push_back({step, hit.other->name(), hit.events});
  }
};

// Builds emitters and walls in code. recorder_ points at the recorder on the latest emitter's
// object, which owns it, so the pointer is good only while that object lives.
class ParticleSystemTest : public testing::EngineTest {
 protected:
  // An emitter at `position` facing +Z, straight along its axis, not playing.
  ParticleSystem& emitter(const Vec3& position = Vec3(0)) {
    GameObject& o = engine().create_object("Gun");
    o.transform().set_position(position);
    recorder_ = o.add_component<HitRecorder>();
    ParticleSystem* p = o.add_component<ParticleSystem>();
    // A system plays on awake unless told otherwise, so it is stopped before a test sets it up.
    p->stop(true);
    p->shape().enabled = false;
    return *p;
  }
  GameObject& wall(const std::string& name, const Vec3& position, int layer = 0) {
    GameObject& o = engine().create_object(name);
    o.set_layer(layer);
    o.transform().set_position(position);
    // A unit box: its near face lies 0.5 in front of the given position.
    o.add_component<BoxCollider>()->set_size(Vec3(1));
    return o;
  }
  HitRecorder* recorder_ = nullptr;
};

TEST_F(ParticleSystemTest, EmissionRateAndLifetimeGiveSteadyCounts) {
  ParticleSystem& p = emitter();
  p.emission().rate_over_time = 50;  // one per 0.02 s step
  // Ages 0, 0.02, 0.04, 0.06 and 0.08 are alive and 0.10 is not, hence the steady count of five.
  p.main().start_lifetime = 0.09f;   // lives through four steps of ageing
  p.play();
  frames(1);
  EXPECT_EQ(p.particle_count(), 1);
  frames(20);
  EXPECT_EQ(p.particle_count(), 5);

  p.emission().rate_over_time = 125;  // 2.5 per step: fractions carry over
  p.main().start_lifetime = 10;
  p.clear();
  // Four steps of 2.5 give 10; dropping the fractions would give 8.
  frames(4);
  EXPECT_EQ(p.particle_count(), 10);

  p.main().max_particles = 12;  // changed at run time
  // Ten more steps would add 25, and none die within their 10 s, so only the cap holds the count
  // at 12.
  frames(10);
  EXPECT_EQ(p.particle_count(), 12);
}

TEST_F(ParticleSystemTest, PlayStopAndDuration) {
  ParticleSystem& p = emitter();
  EXPECT_TRUE(p.is_stopped());
  p.emit(7);  // a burst works without playing
  EXPECT_EQ(p.particle_count(), 7);
  EXPECT_FALSE(p.is_playing());
  // Live particles keep a system from being stopped even when it is not playing, so the two
  // queries are not opposites.
  EXPECT_FALSE(p.is_stopped());
  p.clear();
  EXPECT_TRUE(p.is_stopped());

  p.main().loop = false;
  p.main().duration = 0.2f;
  p.main().start_lifetime = 0.5f;
  p.emission().rate_over_time = 50;
  p.play();
  // 0.3 s have passed: emission ended at 0.2 s, and the oldest particle is still younger than 0.5
  // s.
  frames(15);
  EXPECT_EQ(p.particle_count(), 10);  // 0.2 s at 50 per second, none dead yet
  EXPECT_TRUE(p.is_playing());        // its particles still fly
  // Now at 0.9 s; the last particle, born by 0.2 s, was gone by about 0.7 s.
  frames(30);
  EXPECT_FALSE(p.is_playing());
  EXPECT_TRUE(p.is_stopped());

  p.main().loop = true;
  p.main().start_lifetime = 1;
  p.play();
  frames(5);
  p.stop();  // particles fly on after a stop, then the system is stopped
  EXPECT_FALSE(p.is_playing());
  EXPECT_FALSE(p.is_stopped());
  EXPECT_EQ(p.particle_count(), 5);
  // 1.2 s, longer than the lifetime of 1 s, so the last five die out.
  frames(60);
  EXPECT_TRUE(p.is_stopped());

  p.play();
  frames(3);
  p.game_object().set_active(false);  // hiding stops and clears
  EXPECT_TRUE(p.is_stopped());
}

TEST_F(ParticleSystemTest, PlaysOnAwakeFromTheScene) {
  write_scene("S", R"({"objects": [
    {"name": "On", "components": [{"type": "ParticleSystem", "emission": {"rateOverTime": 100}}]},
    {"name": "Off", "components": [{"type": "ParticleSystem",
      "main": {"playOnAwake": false, "startSpeed": 2}, "collision": {"enabled": true, "collidesWith": 513}}]}]})");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  frames(5);
  auto* on = engine().find("On")->get_component<ParticleSystem>();
  auto* off = engine().find("Off")->get_component<ParticleSystem>();
  EXPECT_TRUE(on->is_playing());
  // 100 per second is 2 per 0.02 s step, so five steps give 10.
  EXPECT_EQ(on->particle_count(), 10);
  EXPECT_TRUE(off->is_stopped());
  EXPECT_EQ(off->main().start_speed, 2);
  // 513 is 1 + 512: layers 0 and 9.
  EXPECT_EQ(off->collision().layer_mask(), 513u);

  write_scene("Bad", R"({"objects": [{"name": "X", "components": [
      {"type": "ParticleSystem", "main": {"startSped": 2}}]}]})");
  // A misspelt key must fail the load and be named in the error, not be skipped.
  EXPECT_NE(engine().load_scene_now("Bad").find("unknown key \"startSped\""), std::string::npos);
}

TEST_F(ParticleSystemTest, ConeSpreadSpeedAndGravity) {
  ParticleSystem& p = emitter();
  p.game_object().transform().set_euler_angles({0, 90, 0});  // facing +X
  p.shape().enabled = true;
  p.shape().angle = 10;
  p.main().start_speed = 4;
  // The cap must hold the whole burst.
  p.main().max_particles = 500;
  p.emit(500);
  float widest = 0;
  for (const Particle& q : p.particles()) {
    ASSERT_NEAR(glm::length(q.velocity), 4, 1e-4f);
    widest = std::max(widest, angle_between(q.velocity, Vec3(1, 0, 0)));
  }
  EXPECT_LE(widest, 10.01f);
  EXPECT_GT(widest, 8.0f);  // the spread reaches out to the cone's edge

  p.clear();
  p.shape().enabled = false;
  p.main().gravity_modifier = 0.5f;
  p.emit(1);
  frames(10);
  // The emitter faces +X, so all vertical speed comes from gravity: ten steps are 0.2 s, giving
  // -0.981.
  EXPECT_NEAR(p.particles()[0].velocity.y, -9.81f * 0.5f * 0.2f, 1e-4f);
}

TEST_F(ParticleSystemTest, HitsAreReportedOncePerObjectPerStepWithTheirEventsAndParticlesDie) {
  GameObject& a = wall("A", Vec3(-2, 0, 3));
  wall("B", Vec3(2, 0, 3));
  auto* a_side = a.add_component<HitRecorder>();
  ParticleSystem& p = emitter(Vec3(-2, 0, 0));
  p.collision().enabled = true;
  p.main().start_speed = 50;  // 1 unit per step: reaches the walls in the 3rd step
  p.emit(3);
  // Particles in flight do not follow the emitter: the first three go on towards A, and the next
  // two start in front of B.
  p.transform().set_position(Vec3(2, 0, 0));
  p.emit(2);
  frames(5);

  // Five particles make two reports, one for each object hit.
  ASSERT_EQ(recorder_->reports.size(), 2u);
  EXPECT_EQ(recorder_->reports[0].step, recorder_->reports[1].step);
  EXPECT_EQ(recorder_->reports[0].other, "A");
  EXPECT_EQ(recorder_->reports[0].events.size(), 3u);
  EXPECT_EQ(recorder_->reports[1].other, "B");
  EXPECT_EQ(recorder_->reports[1].events.size(), 2u);
  const ParticleCollisionEvent& e = recorder_->reports[1].events[0];
  EXPECT_NEAR(e.intersection.z, 2.5f, 1e-3f);  // the wall's near face
  EXPECT_NEAR(e.intersection.x, 2, 1e-3f);
  EXPECT_NEAR(e.normal.z, -1, 1e-3f);
  EXPECT_NEAR(e.velocity.z, 50, 1e-3f);
  EXPECT_EQ(p.particle_count(), 0);  // every particle that hit died

  // The object hit hears of it too, with the system's object as the other.
  ASSERT_EQ(a_side->reports.size(), 1u);
  EXPECT_EQ(a_side->reports[0].other, "Gun");
  EXPECT_EQ(a_side->reports[0].events.size(), 3u);
}

TEST_F(ParticleSystemTest, CollisionLayersAreHonouredAndTriggersIgnored) {
  wall("Ignored", Vec3(0, 0, 3), /*layer=*/5);
  GameObject& trigger = wall("Trigger", Vec3(0, 0, 5));
  trigger.get_component<BoxCollider>()->set_trigger(true);
  wall("Target", Vec3(0, 0, 7), /*layer=*/9);
  ParticleSystem& p = emitter();
  p.collision().enabled = true;
  // The trigger's layer 0 is in the mask, so it is passed over for being a trigger; layer 5 is
  // left out of the mask.
  p.collision().collides_with = (1 << 0) | (1 << 9);
  p.main().start_speed = 50;
  p.emit(1);
  frames(10);
  ASSERT_EQ(recorder_->reports.size(), 1u);
  EXPECT_EQ(recorder_->reports[0].other, "Target");
}

// A scripted run: a turning emitter with spread and gravity firing at walls.
class Turner : public Component {
 public:
  void on_fixed_update() override { transform().rotate_local({0, 1.5f, 0}); }
};

struct RunResult {
  // Bit patterns show differences that a float comparison hides, such as 0 against -0.
  std::vector<std::uint32_t> bits;  // every particle's position, bit for bit
  std::size_t hits = 0;
};

TEST_F(ParticleSystemTest, ARunRepeatsBitForBitWithTheSameSeed) {
  auto run = [this](std::uint64_t seed) {
    // Each run gets a new engine, so no object or clock state carries over.
    make_engine();
    // The generator is shared, not part of the engine: without a new seed the second run would go
    // on from the first one's sequence.
    Random::seed(seed);
    for (int i = 0; i < 8; ++i) {
      // Steps of 45 degrees in radians place the eight walls in a ring of radius 6.
      const float a = static_cast<float>(i) * 0.785398f;
      wall(std::string("W").append(std::to_string(i)), Vec3(std::sin(a) * 6, 0, std::cos(a) * 6));
    }
    ParticleSystem& p = emitter();
    p.game_object().add_component<Turner>();
    p.shape().enabled = true;
    p.shape().angle = 30;
    p.shape().radius = 0.3f;
    p.main().gravity_modifier = 0.2f;
    p.main().start_speed = 12;
    p.main().start_lifetime = 1.5f;
    p.emission().rate_over_time = 400;
    p.collision().enabled = true;
    p.play();
    // Frames of 1/60 s do not line up with the 0.02 s fixed steps, so the repeat also covers how
    // frames are split into steps. The run lasts about 16.7 s, over three full turns of the
    // emitter.
    frames(1000, 1.0f / 60);
    RunResult r;
    for (const Particle& q : p.particles())
      for (int k = 0; k < 3; ++k) {
        std::uint32_t u;
        std::memcpy(&u, &q.position[k], sizeof u);
        r.bits.push_back(u);
      }
    for (const auto& rep : recorder_->reports) r.hits += rep.events.size();
    return r;
  };
  const RunResult first = run(42);
  const RunResult second = run(42);
  EXPECT_GT(first.hits, 200u);
  EXPECT_GT(first.bits.size(), 300u);
  EXPECT_EQ(first.hits, second.hits);
  EXPECT_EQ(first.bits, second.bits);
  // Another seed must change the result, or the equal runs above would prove nothing about the
  // seed.
  EXPECT_NE(run(43).bits, first.bits);
}

TEST_F(ParticleSystemTest, ARecycledEffectRunsAsAFreshOneAndKeepsItsBuffers) {
  GameObject& w = wall("W", Vec3(0, 0, 3));
  write_template("Spark", R"({"name": "Spark", "components": [{"type": "ParticleSystem",
    "main": {"maxParticles": 60, "startSpeed": 50, "startLifetime": 5},
    "emission": {"rateOverTime": 500}, "shape": {"enabled": false},
    "collision": {"enabled": true}}]})");
  const Prefab spark = load_prefab(engine(), "Spark");
  // Particle count and hits on the wall, step by step.
  auto run = [&](GameObject& o) {
    auto* p = o.get_component<ParticleSystem>();
    std::vector<std::size_t> trace;
    std::vector<ParticleCollisionEvent> events;
    for (int i = 0; i < 8; ++i) {
      frames(1);
      trace.push_back(static_cast<std::size_t>(p->particle_count()));
      // The trace alternates particle count and hit count, so its last entry is the hits of the
      // final step.
      trace.push_back(p->get_collision_events(w, events));
    }
    return trace;
  };
  GameObject* first = engine().instantiate(spark, Vec3(0), identity_rotation());
  const std::vector<std::size_t> fresh = run(*first);
  // Removal must happen while hits are on record, so that any left over would show up in the
  // second trace.
  ASSERT_GT(fresh.back(), 0u);  // hitting the wall when removed
  const std::size_t grown = first->get_component<ParticleSystem>()->particles().capacity();
  engine().destroy(*first);
  frames(1);

  GameObject* again = engine().instantiate(spark, Vec3(0), identity_rotation());
  ASSERT_EQ(again, first);  // the same tree, recycled
  auto* p = again->get_component<ParticleSystem>();
  EXPECT_EQ(p->particle_count(), 0);
  // Recycling empties the particle list but keeps its storage, so the second life need not grow it
  // again.
  EXPECT_GE(p->particles().capacity(), grown);
  EXPECT_EQ(run(*again), fresh);
}

}  // namespace
}  // namespace engine
