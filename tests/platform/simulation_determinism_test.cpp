// The whole simulation repeats exactly: the same scene, inputs and seed give
// the same state after many frames, with bodies, triggers and particles all
// acting on one another.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/engine.h"
#include "platform/math/random.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Counts the contacts its object takes part in.
class Contacts : public Component {
 public:
  int count = 0;
  void on_trigger_enter(Collider&) override { ++count; }
  void on_collision_enter(const Collision&) override { ++count; }
  // One call can carry several particle events, so the count grows by their number, not by one.
  void on_particle_hit(const ParticleHit& hit) override { count += int(hit.events.size()); }
};

// Holds seven floats per watched object in creation order, then three per live particle, so a
// differing particle count also makes two states unequal.
struct State {
  std::vector<std::uint32_t> bits;
  int contacts = 0;
};

void add_bits(State& s, const float* values, int n) {
  for (int i = 0; i < n; ++i) {
    std::uint32_t u;
    // Copying the raw bits makes the comparison exact: 0.0 and -0.0 differ here, though == on
    // floats calls them equal.
    std::memcpy(&u, &values[i], sizeof u);
    s.bits.push_back(u);
  }
}

State run(std::uint64_t seed, int frame_count) {
  testing::TempDir dir;
  Engine e({dir.path(), {}});
  // The generator belongs to no engine, so each run must seed it again or the second would carry
  // on from the first's sequence.
  Random::seed(seed);
  std::vector<GameObject*> watched;
  auto add = [&](const std::string& name, const Vec3& at) -> GameObject& {
    GameObject& o = e.create_object(name);
    o.transform().set_position(at);
    o.add_component<Contacts>();
    watched.push_back(&o);
    return o;
  };
  add("Ground", {0, -0.5f, 0}).add_component<BoxCollider>()->set_size({40, 1, 40});
  auto* zone = add("Zone", {0, 1, 4}).add_component<BoxCollider>();
  zone->set_size({4, 2, 4});
  zone->set_trigger(true);
  for (int i = 0; i < 20; ++i) {
    // Integer division stacks four layers of five: crate 7 stands at x 0, y 1.55, z 5.
    GameObject& o = add("Crate" + std::to_string(i),
                        {float(i % 5) - 2.0f, 0.5f + float(i / 5) * 1.05f, 4.0f + float(i % 2)});
    o.add_component<BoxCollider>();
    o.add_component<RigidBody>()->set_mass(1 + float(i % 3));
  }
  GameObject& shot = add("Shot", {0, 1, -25});
  shot.add_component<SphereCollider>()->set_radius(0.2f);
  shot.add_component<RigidBody>()->add_force({0, 1, 80}, ForceMode::Impulse);

  GameObject& gun = add("Gun", {0, 1, -3});
  auto* p = gun.add_component<ParticleSystem>();
  // The system stays stopped while its settings change and plays only once all are in place.
  p->stop(true);
  p->shape().enabled = true;
  p->shape().angle = 20;
  p->main().start_speed = 15;
  p->main().start_lifetime = 2;
  // With lifetimes of 2 s, this keeps at most about 400 particles alive at once.
  p->emission().rate_over_time = 200;
  p->collision().enabled = true;
  p->play();

  e.run_frames(frame_count, 1.0f / 60);
  State s;
  // The pointers gathered by add are read after the last frame, so no watched object may be
  // destroyed during the run.
  for (GameObject* o : watched) {
    const Vec3 pos = o->transform().position();
    const Quat rot = o->transform().rotation();
    const float v[7] = {pos.x, pos.y, pos.z, rot.w, rot.x, rot.y, rot.z};
    add_bits(s, v, 7);
    s.contacts += o->get_component<Contacts>()->count;
  }
  for (const Particle& q : p->particles()) add_bits(s, &q.position[0], 3);
  return s;
}

TEST(SimulationDeterminism, AThousandFramesTwiceGiveTheSameBits) {
  const State first = run(7, 1000);
  const State second = run(7, 1000);
  // Two runs in which nothing touched would also agree, so a minimum is required first.
  EXPECT_GT(first.contacts, 100);  // bodies, the trigger and particles all met something
  EXPECT_EQ(first.contacts, second.contacts);
  EXPECT_EQ(first.bits, second.bits);
}

}  // namespace
}  // namespace engine
