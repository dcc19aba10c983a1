// Recycled copies of templates: a copy taken from the pool starts exactly as
// a fresh one would, nothing of its old life reaches the new one, and
// removing pooled copies in the middle of a frame is as safe as removing any
// other object.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/routine.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

struct Counts {
  int created = 0, enabled = 0, started = 0, pings = 0, routine_steps = 0, triggers = 0;
};
Counts& counts() {
  static Counts c;
  return c;
}

// A projectile's behaviour in miniature: a scene field, run-time state, and
// every kind of thing that could outlive a removal.
class PoolProbe : public Component {
 public:
  float speed = 1;
  bool vanishOnContact = false;
  int hits = 0;
  void on_created() override { ++counts().created; }
  void on_enabled() override { ++counts().enabled; }
  void on_start() override { ++counts().started; }
  void on_trigger_enter(Collider&) override {
    ++counts().triggers;
    ++hits;
    if (vanishOnContact) engine().destroy(game_object());
  }
  void Ping() { ++counts().pings; }
  Routine Later() {
    co_await wait_seconds(0.5);
    ++counts().routine_steps;
  }
  static void describe(ClassBuilder<PoolProbe>& c) {
    c.field("speed", &PoolProbe::speed);
    c.field("vanishOnContact", &PoolProbe::vanishOnContact);
    c.state("hits", &PoolProbe::hits);
    c.op("Ping", &PoolProbe::Ping);
  }
};
ENGINE_REGISTER_COMPONENT_AS(PoolProbe, "PoolProbe");

// Removes a copy and makes another of the same template inside one update.
class Churner : public Component {
 public:
  Prefab prefab;
  Ref<GameObject> victim;
  Ref<GameObject> made;
  void on_update() override {
    if (GameObject* v = victim.get()) {
      engine().destroy(*v);
      engine().destroy(*v);  // twice in one frame
    }
    if (GameObject* m = made.get()) engine().destroy(*m);  // made last frame
    made = engine().instantiate(prefab, {0, 0, 0}, identity_rotation());
    victim = made;
  }
};

class TemplatePoolTest : public testing::EngineTest {
 protected:
  TemplatePoolTest() {
    counts() = {};
    write_template("Round", R"({"name": "Round", "layer": 2,
      "components": [
        {"type": "Rigidbody", "useGravity": false},
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.2},
        {"type": "PoolProbe", "speed": 3}],
      "children": [{"name": "Tip", "tag": "Tip", "position": [0, 0, 0.5]}]})");
    prefab = load_prefab(engine(), "Round");
  }
  GameObject& copy(const Vec3& at = {0, 0, 0}) {
    return *engine().instantiate(prefab, at, identity_rotation());
  }
  Prefab prefab;
};

TEST_F(TemplatePoolTest, ARecycledCopyStartsAsAFreshOne) {
  // A zone the round sits in, so that its contact pair is live when it goes.
  GameObject& zone = engine().create_object("Zone");
  zone.add_component<BoxCollider>()->set_size({4, 4, 4});
  zone.get_component<BoxCollider>()->set_trigger(true);

  GameObject& a = copy();
  frames(2);
  ASSERT_EQ(counts().triggers, 1);
  auto* probe = a.get_component<PoolProbe>();
  const Ref<GameObject> old_object(a);
  const Ref<PoolProbe> old_probe(probe);
  a.set_name("Renamed");
  a.set_tag("Changed");
  a.set_layer(7);
  a.child(0)->set_active(false);
  a.child(0)->transform().set_local_position({5, 5, 5});
  probe->speed = 9;
  a.get_component<RigidBody>()->set_velocity({1, 2, 3});
  a.get_component<SphereCollider>()->set_radius(3);
  probe->invoke("Ping", 0.5f);
  probe->start_routine(probe->Later());
  engine().destroy(a, 0.7f);  // a late removal, due in its next life
  engine().destroy(a);
  frames(1);
  EXPECT_FALSE(old_object);
  EXPECT_FALSE(old_probe);
  EXPECT_EQ(engine().template_pool().pooled(*prefab.definition()), 1u);

  const Counts before = counts();
  GameObject& b = copy({1, 0, 0});
  EXPECT_EQ(&b, &a);  // the same tree, recycled
  EXPECT_EQ(engine().template_pool().reused(), 1u);
  frames(2);
  auto* p = b.get_component<PoolProbe>();
  auto* body = b.get_component<RigidBody>();
  struct Row {
    const char* what;
    bool reset;
  };
  const Row rows[] = {
      {"name", b.name() == "Round"},
      {"tag", b.tag() == "Untagged"},
      {"layer", b.layer() == 2},
      {"child active", b.child(0)->active_self()},
      {"child pose", b.child(0)->transform().local_position() == Vec3(0, 0, 0.5f)},
      {"child tag", b.child(0)->tag() == "Tip"},
      {"field", p->speed == 3},
      {"run-time state", p->hits == 1},  // the one new entry into the zone
      {"collider size", b.get_component<SphereCollider>()->radius() == 0.2f},
      {"velocity", body->velocity() == Vec3(0)},
      {"pose", b.transform().position() == Vec3(1, 0, 0)},
      {"callbacks again", counts().created == before.created + 1 &&
                              counts().enabled == before.enabled + 1 &&
                              counts().started == before.started + 1},
      {"trigger state", counts().triggers == before.triggers + 1},
  };
  for (const Row& r : rows) EXPECT_TRUE(r.reset) << r.what;
  const Ref<GameObject> now_b(b);
  frames(50);  // past every delay of the old life
  EXPECT_EQ(counts().pings, 0) << "delayed call";
  EXPECT_EQ(counts().routine_steps, 0) << "routine";
  EXPECT_TRUE(now_b) << "removal asked for in the old life";
}

TEST_F(TemplatePoolTest, CopiesChangedInShapeAreFreedNotPooled) {
  GameObject& a = copy();
  engine().create_object("Extra", &a);
  engine().destroy(a);
  frames(1);
  EXPECT_EQ(engine().template_pool().pooled(), 0u);
  GameObject& b = copy();
  b.get_component<PoolProbe>()->set_enabled(false);  // state, not shape: pooled
  engine().destroy(b);
  frames(1);
  EXPECT_EQ(engine().template_pool().pooled(), 1u);
  EXPECT_TRUE(copy().get_component<PoolProbe>()->enabled());
  // Off: nothing is kept.
  engine().template_pool().set_enabled(false);
  engine().destroy(copy());
  frames(1);
  EXPECT_EQ(engine().template_pool().pooled(), 0u);
}

TEST_F(TemplatePoolTest, RemovingAndMakingPooledCopiesMidFrameIsSafe) {
  GameObject& host = engine().create_object("Host");
  auto* churn = host.add_component<Churner>();
  churn->prefab = prefab;
  // Several copies removed from inside their own contact callback in one step.
  GameObject& zone = engine().create_object("Zone");
  zone.add_component<BoxCollider>()->set_size({40, 40, 40});
  zone.get_component<BoxCollider>()->set_trigger(true);
  for (int i = 0; i < 5; ++i)
    copy({static_cast<float>(i), 0, 0}).get_component<PoolProbe>()->vanishOnContact = true;
  frames(200);
  EXPECT_GT(engine().template_pool().reused(), 150u);
  EXPECT_LE(engine().template_pool().pooled(), 8u);
  engine().destroy(host);
  frames(1);
  // Removing the whole scene with copies in and out of the pool.
  EXPECT_EQ(engine().load_scene_now(dir_.write("scenes/Empty.json", R"({"objects": []})")), "");
  EXPECT_EQ(engine().object_count(), 0u);
}

// A pointer kept from a copy's last life (it removed itself, and went back
// to the pool) reaches the parked copy, which a removal must leave alone.
TEST_F(TemplatePoolTest, AStaleRemovalLeavesAParkedCopyAlone) {
  GameObject& first = copy({0, 0, 0});
  engine().destroy(first);
  frames(1);
  ASSERT_EQ(engine().template_pool().pooled(), 1u);
  engine().destroy(first);  // the same object, now parked
  frames(1);
  EXPECT_EQ(engine().template_pool().pooled(), 1u);
  GameObject& next = copy({1, 0, 0});
  EXPECT_EQ(&next, &first);
  frames(2);
  EXPECT_EQ(engine().find_by_path(next.path()), &next);
}

}  // namespace
}  // namespace engine
