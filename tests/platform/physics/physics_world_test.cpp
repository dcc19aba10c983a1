// Bodies, colliders, contact events and casts of the physics world.

#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/data/prefab.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes every contact its object gets: "Receiver>trigger:Other" or
// "Receiver>collision:Other" (with "+body" when the other has a body).
class ContactRecorder : public Component {
 public:
  void on_trigger_enter(Collider& other) override {
    journal().push_back(game_object().name() + ">trigger:" + other.game_object().name());
  }
  void on_collision_enter(const Collision& c) override {
    last = c;
    journal().push_back(game_object().name() + ">collision:" + c.game_object->name() +
                        (c.rigidbody ? "+body" : ""));
  }
  Collision last;
};

int count(const std::string& entry) {
  return static_cast<int>(std::count(journal().begin(), journal().end(), entry));
}

class PhysicsTest : public testing::EngineTest {
 protected:
  PhysicsTest() { journal().clear(); }
  PhysicsWorld& world() { return engine().service<PhysicsWorld>(); }

  GameObject& box(const std::string& name, const Vec3& pos, const Vec3& size,
                  bool trigger = false) {
    GameObject& o = engine().create_object(name);
    o.transform().set_position(pos);
    auto* c = o.add_component<BoxCollider>();
    c->set_size(size);
    c->set_trigger(trigger);
    o.add_component<ContactRecorder>();
    return o;
  }
  GameObject& ball(const std::string& name, const Vec3& pos, float radius = 0.5f,
                   bool trigger = false) {
    GameObject& o = engine().create_object(name);
    o.transform().set_position(pos);
    auto* c = o.add_component<SphereCollider>();
    c->set_radius(radius);
    c->set_trigger(trigger);
    o.add_component<RigidBody>();
    o.add_component<ContactRecorder>();
    return o;
  }
  GameObject& floor() { return box("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }
  static RigidBody& body(GameObject& o) { return *o.get_component<RigidBody>(); }
};

TEST_F(PhysicsTest, TriggerEnterFiresOnceForBothSidesAndCollisionOnceForResting) {
  floor();
  box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4), true);
  GameObject& b = ball("Ball", Vec3(0, 4, 0));
  frames(150);  // falls into the zone and comes to rest on the floor inside it
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(count("Zone>trigger:Ball"), 1);
  EXPECT_EQ(count("Ball>trigger:Zone"), 1);
  EXPECT_EQ(count("Ball>collision:Floor"), 1);
  EXPECT_EQ(count("Floor>collision:Ball+body"), 1);
  EXPECT_EQ(journal().size(), 4u) << ::testing::PrintToString(journal());
}

TEST_F(PhysicsTest, CollisionEnterNamesTheOtherBodyWithPointNormalAndVelocity) {
  world().set_gravity(Vec3(0));
  GameObject& a = ball("A", Vec3(-3, 0, 0));
  GameObject& b = ball("B", Vec3(3, 0, 0));
  body(a).set_velocity(Vec3(5, 0, 0));
  frames(80);  // they meet after one second
  ASSERT_EQ(count("A>collision:B+body"), 1) << ::testing::PrintToString(journal());
  ASSERT_EQ(count("B>collision:A+body"), 1);
  const Collision& seen_by_a = a.get_component<ContactRecorder>()->last;
  EXPECT_EQ(seen_by_a.rigidbody, &body(b));
  EXPECT_EQ(seen_by_a.transform, &b.transform());
  EXPECT_EQ(seen_by_a.collider, b.get_component<Collider>());
  EXPECT_NEAR(seen_by_a.normal.x, -1, 0.01f);  // from B towards A
  EXPECT_NEAR(seen_by_a.relative_velocity.x, 5, 0.01f);
  EXPECT_NEAR(seen_by_a.point.x, 2.5f, 0.1f);  // A at 2 meets B at 3
  EXPECT_GT(body(b).velocity().x, 1);          // the push went through
}

TEST_F(PhysicsTest, KinematicBodyIsNotMovedByPhysicsButByCode) {
  floor();
  GameObject& k = ball("Kinematic", Vec3(0, 3, 0));
  body(k).set_kinematic(true);
  GameObject& hitter = ball("Hitter", Vec3(0, 6, 0));
  frames(100);  // gravity does not pull it and the falling ball does not push it
  EXPECT_EQ(k.transform().position(), Vec3(0, 3, 0));
  EXPECT_NEAR(hitter.transform().position().y, 4, 0.05f);  // rests on the kinematic ball
  EXPECT_EQ(count("Hitter>collision:Kinematic+body"), 1);
  k.transform().set_position(Vec3(10, 3, 0));
  frames(80);
  EXPECT_EQ(k.transform().position(), Vec3(10, 3, 0));
  EXPECT_NEAR(hitter.transform().position().y, 0.5f, 0.05f);  // fell to the floor
  EXPECT_EQ(body(k).velocity(), Vec3(0));
}

TEST_F(PhysicsTest, FrozenRotationKeepsTheBodyUpright) {
  world().set_gravity(Vec3(0));
  GameObject& all = ball("All", Vec3(0, 0, 0));
  body(all).set_freeze_rotation(true);
  GameObject& xz = ball("XZ", Vec3(10, 0, 0));
  body(xz).set_freeze_rotation(true, false, true);
  for (GameObject* o : {&all, &xz}) {
    body(*o).set_angular_velocity(Vec3(3, 3, 3));
    body(*o).add_torque(Vec3(5, 5, 5), ForceMode::Impulse);
  }
  frames(20);
  EXPECT_NEAR(angle_between(all.transform().rotation(), identity_rotation()), 0, 0.01f);
  const Vec3 w = body(xz).angular_velocity();
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.z, 0);
  EXPECT_GT(w.y, 1);  // still free about the vertical
  EXPECT_NEAR(xz.transform().up().y, 1, 1e-4f);
}

TEST_F(PhysicsTest, CapsuleChangesTakeEffectAtOnce) {
  GameObject& o = engine().create_object("Capsule");
  auto* cap = o.add_component<CapsuleCollider>();
  cap->set_height(2);
  cap->set_radius(0.5f);
  RaycastHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, &hit));
  EXPECT_NEAR(hit.point.y, 1, 1e-3f);
  cap->set_height(4);
  ASSERT_TRUE(world().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, &hit));
  EXPECT_NEAR(hit.point.y, 2, 1e-3f);
  cap->set_center(Vec3(0, -0.24f, 0));
  ASSERT_TRUE(world().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, &hit));
  EXPECT_NEAR(hit.point.y, 1.76f, 1e-3f);
  cap->set_direction(0);  // lying along X: 4 long, 1 thick
  ASSERT_TRUE(world().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, &hit));
  EXPECT_NEAR(hit.point.y, 0.26f, 5e-3f);  // rounded ends are met to within Bullet's margin
  ASSERT_TRUE(world().raycast(Vec3(10, -0.24f, 0), Vec3(-1, 0, 0), 20, &hit));
  EXPECT_NEAR(hit.point.x, 2, 1e-3f);
  EXPECT_EQ(hit.collider, cap);

  // On a body too: a standing capsule made taller rests higher.
  floor();
  GameObject& walker = engine().create_object("Walker");
  walker.transform().set_position(Vec3(5, 1, 0));
  auto* wc = walker.add_component<CapsuleCollider>();
  walker.add_component<RigidBody>()->set_freeze_rotation(true);
  frames(60);
  EXPECT_NEAR(walker.transform().position().y, 1, 0.05f);
  wc->set_height(1.6f);
  wc->set_center(Vec3(0, -0.24f, 0));
  frames(60);
  EXPECT_NEAR(walker.transform().position().y, 1.04f, 0.05f);
}

TEST_F(PhysicsTest, CastsHonourMasksAndIgnoreTriggers) {
  box("Trigger", Vec3(0, 0, 2), Vec3(2, 2, 0.5f), true);
  GameObject& near = box("Near", Vec3(0, 0, 5), Vec3(2, 2, 0.5f));
  near.set_layer(9);
  box("Far", Vec3(0, 0, 10), Vec3(2, 2, 0.5f));
  struct Case {
    std::uint32_t mask;
    const char* expect;  // null: nothing hit
    float z;
  } cases[] = {{~0u, "Near", 4.75f},
               {1u, "Far", 9.75f},
               {1u << 9, "Near", 4.75f},
               {1u << 3, nullptr, 0},
               {513u, "Near", 4.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    RaycastHit hit;
    const bool ray = world().raycast(Vec3(0, 0, 0), Vec3(0, 0, 3), 100, &hit, c.mask);
    ASSERT_EQ(ray, c.expect != nullptr);
    if (!c.expect) continue;
    EXPECT_EQ(hit.game_object->name(), c.expect);
    EXPECT_NEAR(hit.point.z, c.z, 1e-3f);
    EXPECT_NEAR(hit.distance, c.z, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_TRUE(world().linecast(Vec3(0, 0, 0), Vec3(0, 0, 20), &hit, c.mask));
    EXPECT_EQ(hit.game_object->name(), c.expect);
    ASSERT_TRUE(world().sphere_cast(Vec3(0, 0, 0), 0.25f, Vec3(0, 0, 1), 100, &hit, c.mask));
    EXPECT_EQ(hit.game_object->name(), c.expect);
    EXPECT_NEAR(hit.distance, c.z - 0.25f, 1e-2f);
  }
  RaycastHit hit;
  EXPECT_FALSE(world().linecast(Vec3(0, 0, 0), Vec3(0, 0, 4), &hit));  // stops short
  EXPECT_FALSE(world().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), 4, &hit));
  EXPECT_FALSE(world().raycast(Vec3(0, 0, 0), Vec3(0), 100, &hit));
}

// The batch of line casts gives, segment by segment, exactly what one line
// cast each gives: a room of walls and crates (a trigger and a masked-out
// layer among them), and short and long segments in every direction,
// starting inside, on and outside the boxes.
TEST_F(PhysicsTest, BatchLineCastsMatchOneCastEach) {
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      Vec3 at(0), size(13);
      at[axis] = side * 6.5f;
      size[axis] = 1;
      box("Wall", at, size);
    }
  std::uint32_t state = 12345;
  auto uniform = [&](float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 30; ++i)
    box("Crate" + std::to_string(i), Vec3(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)),
        Vec3(uniform(0.2f, 1.5f)), i == 7);
  box("Masked", Vec3(1, 1, 1), Vec3(2)).set_layer(5);
  world().sync_transforms();

  std::vector<PhysicsWorld::Segment> segments;
  for (int i = 0; i < 2000; ++i) {
    const Vec3 from(uniform(-7, 7), uniform(-7, 7), uniform(-7, 7));
    const float reach = i % 10 == 0 ? 15.0f : 0.3f;
    const Vec3 d(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
    segments.push_back({from, from + d * reach});
  }
  segments.push_back({Vec3(0, 0, 0), Vec3(0, 0, 0)});  // zero length: hits nothing
  segments.push_back({Vec3(0, 0, -5.9f), Vec3(0, 0, -6.1f)});
  // Far from the origin, where rounding is coarse: short segments ending
  // on or just short of a crate's faces.
  box("FarCrate", Vec3(3000, -2000, 1000), Vec3(1));
  world().sync_transforms();
  for (int i = 0; i < 300; ++i) {
    const Vec3 to = Vec3(3000, -2000, 1000) +
                    Vec3(uniform(-0.6f, 0.6f), uniform(-0.6f, 0.6f), uniform(-0.6f, 0.6f));
    const Vec3 d(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
    segments.push_back({to - d * 0.2f, to});
  }
  // Longer than casts reach: cut short as one cast would.
  segments.push_back({Vec3(0, 0, 0), Vec3(0, 0, 3.0e5f)});
  for (std::uint32_t mask : {~0u, ~(1u << 5)}) {
    SCOPED_TRACE(mask);
    std::vector<RaycastHit> hits(segments.size());
    std::vector<std::uint8_t> found(segments.size(), 7);
    world().linecasts(segments, hits, found, mask);
    int hit_count = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      RaycastHit one;
      const bool single = world().linecast(segments[i].from, segments[i].to, &one, mask);
      ASSERT_EQ(found[i] != 0, single) << i;
      if (!single) continue;
      ++hit_count;
      EXPECT_EQ(hits[i].collider, one.collider) << i;
      EXPECT_EQ(hits[i].game_object, one.game_object) << i;
      EXPECT_EQ(std::memcmp(&hits[i].point, &one.point, sizeof(Vec3)), 0) << i;
      EXPECT_EQ(std::memcmp(&hits[i].normal, &one.normal, sizeof(Vec3)), 0) << i;
      EXPECT_EQ(hits[i].distance, one.distance) << i;
    }
    EXPECT_GT(hit_count, 100);
  }
}

// Casts meet boxes and balls where they are: on the face (not a millimetre
// short), at a box's sharp edge, and never from inside. One cast and a batch
// agree on each.
TEST_F(PhysicsTest, CastsMeetBoxesAndBallsExactly) {
  box("Box", Vec3(0), Vec3(2));  // x, y, z in [-1, 1]
  GameObject& turned = box("Turned", Vec3(10, 0, 0), Vec3(2));
  turned.transform().set_euler_angles(Vec3(0, 30, 0));
  GameObject& ball = engine().create_object("Ball");
  ball.transform().set_position(Vec3(0, 0, 6));
  ball.add_component<SphereCollider>()->set_radius(1);
  world().sync_transforms();
  const Quat turn = quat_from_euler(Vec3(0, 30, 0));
  const Vec3 turned_in = turn * Vec3(1, 0, 0);  // the turned box's local +x
  struct Case {
    const char* what;
    Vec3 from, to;
    const char* hit;  // nullptr: no hit
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {"a face, head on", Vec3(-5, 0, 0), Vec3(5, 0, 0), "Box", 4, Vec3(-1, 0, 0)},
      {"ending on the face", Vec3(-3, 0.5f, 0), Vec3(-1, 0.5f, 0), "Box", 2, Vec3(-1, 0, 0)},
      {"slanting onto the top", Vec3(0, 3, -2), Vec3(0, -1, 2), "Box", 2 * std::sqrt(2.0f),
       Vec3(0, 1, 0)},
      // Within a collision margin of two faces: a rounded box lets it by.
      {"beside the sharp edge", Vec3(-5, 0.99f, 0.99f), Vec3(5, 0.99f, 0.99f), "Box", 4,
       Vec3(-1, 0, 0)},
      {"just past the edge", Vec3(-5, 1.001f, 0), Vec3(5, 1.001f, 0), nullptr, 0, Vec3(0)},
      {"starting inside", Vec3(0.5f, 0, 0), Vec3(5, 0, 0), nullptr, 0, Vec3(0)},
      {"starting on the face, heading in", Vec3(-1, 0, 0), Vec3(1, 0, 0), "Box", 0, Vec3(-1, 0, 0)},
      {"starting on the face, heading out", Vec3(-1, 0, 0), Vec3(-3, 0, 0), nullptr, 0, Vec3(0)},
      {"sliding along a face", Vec3(-3, 1, 0), Vec3(3, 1, 0), nullptr, 0, Vec3(0)},
      {"short of the face", Vec3(-5, 0, 0), Vec3(-1.001f, 0, 0), nullptr, 0, Vec3(0)},
      {"a ball", Vec3(0, 0, 3), Vec3(0, 0, 9), "Ball", 2, Vec3(0, 0, -1)},
      {"a ball, slanting", Vec3(0.6f, 0, 2), Vec3(0.6f, 0, 9), "Ball", 3.2f, Vec3(0.6f, 0, -0.8f)},
      {"beside a ball", Vec3(1.01f, 0, 3), Vec3(1.01f, 0, 9), nullptr, 0, Vec3(0)},
      {"from inside a ball", Vec3(0, 0, 6), Vec3(0, 0, 9), nullptr, 0, Vec3(0)},
      {"a turned box", Vec3(10, 0, 0) - turned_in * 5.0f, Vec3(10, 0, 0) + turned_in * 5.0f,
       "Turned", 4, -turned_in},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit one;
    const bool single = world().linecast(c.from, c.to, &one);
    const PhysicsWorld::Segment segment{c.from, c.to};
    RaycastHit batch;
    std::uint8_t found = 0;
    world().linecasts(std::span(&segment, 1), std::span(&batch, 1), std::span(&found, 1));
    ASSERT_EQ(single, c.hit != nullptr);
    ASSERT_EQ(found != 0, single);
    if (!single) continue;
    EXPECT_EQ(one.game_object->name(), c.hit);
    EXPECT_NEAR(one.distance, c.distance, 1e-5f);
    EXPECT_NEAR(glm::length(one.point - (c.from + glm::normalize(c.to - c.from) * c.distance)), 0,
                1e-5f);
    EXPECT_NEAR(glm::length(one.normal - c.normal), 0, 1e-5f);
    EXPECT_EQ(batch.game_object, one.game_object);
    EXPECT_EQ(batch.distance, one.distance);
    EXPECT_EQ(std::memcmp(&batch.point, &one.point, sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(&batch.normal, &one.normal, sizeof(Vec3)), 0);
  }
}

// A mass-1 bullet with an impulse of 80 crosses 1.6 units per step: far more
// than the 0.5-unit target it is aimed at 30 units away.
struct ProjectileCase {
  bool projectile_trigger, target_trigger;
};
class FastProjectileTest : public PhysicsTest,
                           public ::testing::WithParamInterface<ProjectileCase> {};

TEST_P(FastProjectileTest, ReportsTheThinTargetItCrosses) {
  const ProjectileCase c = GetParam();
  box("Target", Vec3(0, 0, 30), Vec3(4, 4, 0.5f), c.target_trigger);
  GameObject& shot = ball("Shot", Vec3(0, 0, 0), 0.1f, c.projectile_trigger);
  body(shot).add_force(Vec3(0, 0, 80), ForceMode::Impulse);
  frames(40);
  const bool trigger = c.projectile_trigger || c.target_trigger;
  const std::string kind = trigger ? "trigger" : "collision";
  EXPECT_EQ(count("Shot>" + kind + ":Target"), 1) << ::testing::PrintToString(journal());
  EXPECT_EQ(count("Target>" + kind + ":Shot" + (trigger ? "" : "+body")), 1);
  EXPECT_EQ(journal().size(), 2u);
  if (!trigger) {
    EXPECT_LT(shot.transform().position().z, 30);  // stopped, not through
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FastProjectileTest,
                         ::testing::Values(ProjectileCase{true, false}, ProjectileCase{false, true},
                                           ProjectileCase{false, false}));

// A shot crossing three thin gates in one step hears of them in the order
// the gates were made, not the order it meets them, whether the world holds
// a few triggers or many (far off its path).
class GateOrderTest : public PhysicsTest, public ::testing::WithParamInterface<int> {};

TEST_P(GateOrderTest, GatesCrossedInOneStepReportInTheOrderTheyWereMade) {
  world().set_gravity(Vec3(0));
  for (const auto& [name, z] : {std::pair{"Gate2", 34.0f}, {"Gate0", 30.0f}, {"Gate1", 32.0f}})
    box(name, Vec3(0, 0, z), Vec3(4, 4, 0.1f), true);
  for (int i = 0; i < GetParam(); ++i)
    box("Far" + std::to_string(i), Vec3(200.0f + 3.0f * static_cast<float>(i), 0, 0), Vec3(1),
        true);
  GameObject& shot = ball("Shot", Vec3(0, 0, 27), 0.05f);
  frames(1);
  body(shot).add_force(Vec3(0, 0, 500), ForceMode::Impulse);  // 10 units a step
  frames(2);
  std::vector<std::string> heard;
  for (const std::string& e : journal())
    if (e.rfind("Shot>", 0) == 0) heard.push_back(e);
  EXPECT_EQ(heard, (std::vector<std::string>{"Shot>trigger:Gate2", "Shot>trigger:Gate0",
                                             "Shot>trigger:Gate1"}));
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, GateOrderTest, ::testing::Values(0, 40));

// Disables the other collider the first time it is entered.
class DisableOnEnter : public Component {
 public:
  void on_trigger_enter(Collider& other) override {
    journal().push_back(game_object().name() + ">trigger:" + other.game_object().name());
    other.set_enabled(false);
  }
};

TEST_F(PhysicsTest, DisabledOrRemovedColliderGivesNoFurtherEvents) {
  world().set_gravity(Vec3(0));
  GameObject& zone = box("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  GameObject& a = ball("A", Vec3(0, 0, 0));
  frames(2);
  ASSERT_EQ(count("Zone>trigger:A"), 1);
  // Disabled while inside: nothing more, and nothing on coming back either
  // until it is enabled again (then it is a new entry).
  zone.get_component<Collider>()->set_enabled(false);
  frames(5);
  a.transform().set_position(Vec3(10, 0, 0));
  frames(2);
  a.transform().set_position(Vec3(0, 0, 0));
  frames(5);
  EXPECT_EQ(count("Zone>trigger:A"), 1);
  zone.get_component<Collider>()->set_enabled(true);
  frames(2);
  EXPECT_EQ(count("Zone>trigger:A"), 2);

  // A collider disabled by an earlier callback of the same step gets nothing.
  GameObject& trap = engine().create_object("Trap");
  trap.transform().set_position(Vec3(20, 0, 0));
  trap.add_component<BoxCollider>()->set_trigger(true);
  trap.add_component<DisableOnEnter>();
  GameObject& b = ball("B", Vec3(20, 0, 0));
  frames(2);
  EXPECT_EQ(count("Trap>trigger:B"), 1);
  EXPECT_EQ(count("B>trigger:Trap"), 0);

  // Removing a body in contact leaves nothing behind.
  engine().destroy(a);
  engine().destroy(b);
  frames(3);
  EXPECT_EQ(world().body_count(), 0);
  journal().clear();
  ball("C", Vec3(0, 0, 0));
  frames(2);
  EXPECT_EQ(count("Zone>trigger:C"), 1);
}

// Contacts between objects that keep still are not worked out again; the
// moment one of them moves, they are.
TEST_F(PhysicsTest, APairAtRestIsWorkedOutAgainOnceItMoves) {
  floor();
  GameObject& b = ball("Ball", Vec3(0, 2, 0));
  frames(150);
  const float resting = b.transform().position().y;
  EXPECT_NEAR(resting, 0.5f, 0.05f);
  frames(50);
  EXPECT_EQ(b.transform().position().y, resting);  // still, so left as it was
  // Thrown up, it leaves the floor and lands again: a second contact.
  body(b).set_velocity(Vec3(0, 4, 0));
  frames(10);
  EXPECT_GT(b.transform().position().y, 1);
  frames(150);
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(count("Ball>collision:Floor"), 2);
}

// Removes its own object on its first contact, as a bullet does.
class RemoveOnContact : public Component {
 public:
  void on_collision_enter(const Collision& c) override {
    journal().push_back("removed on " + c.game_object->name());
    engine().destroy(game_object());
  }
};

TEST_F(PhysicsTest, ABodyRemovingItselfOnContactLeavesTheOthersReported) {
  floor();
  GameObject& shot = ball("Shot", Vec3(0, 2, 0));
  shot.add_component<RemoveOnContact>();
  frames(60);
  EXPECT_EQ(count("removed on Floor"), 1);
  EXPECT_EQ(count("Floor>collision:Shot+body"), 1);  // the other side still heard of it
  EXPECT_EQ(world().body_count(), 0);
  EXPECT_EQ(world().collider_object_count(), 1);  // the floor
}

TEST_F(PhysicsTest, RemovedBodiesAreParkedAndTakenOverAsNew) {
  floor();
  box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4), true);
  auto cast_down = [&] {
    RaycastHit hit;
    return world().raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, &hit) ? hit.game_object->name()
                                                                    : std::string("nothing");
  };
  int total = -1;  // Bullet objects live and parked, after the first life
  for (int life = 0; life < 4; ++life) {
    SCOPED_TRACE(life);
    const std::string name = "Ball" + std::to_string(life);
    // Each ball starts where the last one was removed: its bounds barely
    // differ from the parked body's, and its entry into the zone still counts.
    GameObject& b = ball(name, Vec3(0, 1, 0), 0.3f);
    EXPECT_EQ(body(b).velocity(), Vec3(0));
    EXPECT_EQ(cast_down(), name);
    frames(3);
    EXPECT_EQ(count("Zone>trigger:" + name), 1);
    body(b).set_velocity(Vec3(0, -2, 0));
    engine().destroy(b);
    frames(1);
    EXPECT_EQ(cast_down(), "Floor");  // the parked body is hit by nothing
    EXPECT_GE(world().parked_count(), 1);
    const int now = world().collider_object_count() + world().parked_count();
    if (life > 0) {
      EXPECT_EQ(now, total);  // nothing new was made
    }
    total = now;
  }
  EXPECT_EQ(world().body_count(), 0);
  // A ball of another size makes its own body.
  ball("Big", Vec3(0, 1, 0), 0.6f);
  EXPECT_GT(world().collider_object_count() + world().parked_count(), total);
}

TEST_F(PhysicsTest, ACopyComingInIsWholeForCastsAndForcesAtOnce) {
  // The body is listed before its collider: it goes live first.
  write_template("Crate", R"({"name": "Crate", "components": [
      {"type": "Rigidbody", "mass": 2, "useGravity": false},
      {"type": "BoxCollider", "size": [1, 1, 1]}]})");
  const Prefab crate = load_prefab(engine(), "Crate");
  GameObject& c = *engine().instantiate(crate, Vec3(0, 0, 0), identity_rotation());
  RigidBody& rb = body(c);
  rb.add_force(Vec3(20, 0, 0), ForceMode::Force);  // 10 m/s² over the next step
  EXPECT_FALSE(rb.is_sleeping());
  RaycastHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, &hit));
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_NEAR(hit.point.y, 0.5f, 0.05f);  // the box, not a body without shape
  frames(1);
  EXPECT_NEAR(rb.velocity().x, 10 * Clock::kFixedStep, 1e-4f);
  // Once removed, nothing of it is left to hit.
  engine().destroy(c);
  frames(1);
  EXPECT_FALSE(world().raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, nullptr));
  EXPECT_EQ(world().body_count(), 0);
}

TEST_F(PhysicsTest, CodeMadeMovesAndRotationsReachTheBody) {
  floor();
  GameObject& b = ball("Ball", Vec3(0, 5, 0));
  body(b).set_velocity(Vec3(2, 0, 0));
  frames(1);
  b.transform().set_position(Vec3(-10, 8, 3));  // a teleport
  frames(1);
  EXPECT_NEAR(b.transform().position().x, -10 + 2 * 0.02f, 1e-3f);
  EXPECT_NEAR(b.transform().position().z, 3, 1e-4f);
  EXPECT_NEAR(body(b).velocity().x, 2, 1e-3f);  // velocity kept

  // A plane-like body: code sets its angles every step while physics pushes it.
  world().set_gravity(Vec3(0));
  GameObject& plane = engine().create_object("Plane");
  plane.transform().set_position(Vec3(0, 20, 0));
  plane.add_component<CapsuleCollider>()->set_direction(2);
  auto* rb = plane.add_component<RigidBody>();
  for (int i = 1; i <= 10; ++i) {
    plane.transform().set_euler_angles(Vec3(0, 9.0f * i, 0));
    rb->add_force(plane.transform().forward() * 50.0f, ForceMode::Acceleration);
    frames(1);
    EXPECT_NEAR(angle_between(rb->rotation(), quat_from_euler(Vec3(0, 9.0f * i, 0))), 0, 0.01f);
  }
  EXPECT_GT(glm::length(rb->velocity()), 9);  // 50 m/s^2 for 0.2 s

  // A static collider moved by code is found at its new place.
  GameObject& wall = box("Wall", Vec3(0, 0, 50), Vec3(2, 2, 1));
  wall.transform().set_position(Vec3(0, 0, 60));
  world().sync_transforms();
  RaycastHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0, 0, 40), Vec3(0, 0, 1), 100, &hit));
  EXPECT_NEAR(hit.point.z, 59.5f, 1e-3f);
}

TEST_F(PhysicsTest, LayersThatDoNotCollidePassThrough) {
  floor();
  world().set_layers_collide(0, 8, false);
  GameObject& ghost = ball("Ghost", Vec3(0, 3, 0));
  ghost.set_layer(8);
  GameObject& solid = ball("Solid", Vec3(3, 3, 0));
  frames(60);
  EXPECT_LT(ghost.transform().position().y, -1);
  EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(count("Ghost>collision:Floor"), 0);
  EXPECT_FALSE(world().layers_collide(8, 0));
}

TEST_F(PhysicsTest, ChildCollidersFollowTheirBodyAndReportToIt) {
  floor();
  GameObject& root = engine().create_object("Soldier");
  root.transform().set_position(Vec3(0, 3, 0));
  root.add_component<CapsuleCollider>();
  root.add_component<RigidBody>()->set_freeze_rotation(true);
  root.add_component<ContactRecorder>();
  GameObject& head = engine().create_object("Head", &root);
  head.transform().set_local_position(Vec3(0, 1.5f, 0));
  head.add_component<SphereCollider>()->set_trigger(true);
  EXPECT_EQ(head.get_component<Collider>()->attached_rigidbody(), &body(root));
  box("Marker", Vec3(0, 2.5f, 0), Vec3(1, 0.2f, 1), true);
  frames(80);
  EXPECT_NEAR(root.transform().position().y, 1, 0.05f);
  // The head came down through the marker: reported to the head's and the body's object.
  EXPECT_EQ(count("Marker>trigger:Head"), 1);
  EXPECT_EQ(count("Soldier>trigger:Marker"), 2);  // its capsule and its head
  RaycastHit hit;
  ASSERT_TRUE(world().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, &hit));
  EXPECT_EQ(hit.game_object, &root);  // the capsule top; the head is a trigger
}

TEST_F(PhysicsTest, BodiesAndCollidersComeFromSceneFiles) {
  write_scene("S", R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Robot", "position": [0, 2, 0], "layer": 9, "components": [
      {"type": "CapsuleCollider", "direction": 1, "height": 1.6, "radius": 0.3,
       "center": [0, -0.24, 0]},
      {"type": "Rigidbody", "mass": 2, "drag": 0.5, "angularDrag": 1, "useGravity": true,
       "isKinematic": false, "interpolate": true, "freezeRotationX": true,
       "freezeRotationY": true, "freezeRotationZ": true}]}]})");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  GameObject* robot = engine().find("Robot");
  ASSERT_TRUE(robot);
  RigidBody& rb = body(*robot);
  EXPECT_EQ(rb.mass(), 2);
  EXPECT_TRUE(rb.interpolate());
  EXPECT_TRUE(rb.freeze_rotation_y());
  auto* cap = robot->get_component<CapsuleCollider>();
  EXPECT_FLOAT_EQ(cap->height(), 1.6f);
  frames(100);
  EXPECT_NEAR(robot->transform().position().y, 1.04f, 0.05f);
}

// ---------------------------------------------------------------- determinism

struct Snapshot {
  std::vector<float> values;
  int events = 0;
};

Snapshot run_scene(int frames_to_run) {
  testing::TempDir dir;
  Engine e({dir.path(), {}});
  journal().clear();
  auto make = [&](const std::string& name, const Vec3& p) -> GameObject& {
    GameObject& o = e.create_object(name);
    o.transform().set_position(p);
    return o;
  };
  GameObject& ground = make("Ground", Vec3(0, -0.5f, 0));
  ground.add_component<BoxCollider>()->set_size(Vec3(60, 1, 60));
  GameObject& zone = make("Zone", Vec3(0, 1, 0));
  auto* zc = zone.add_component<BoxCollider>();
  zc->set_size(Vec3(6, 2, 6));
  zc->set_trigger(true);
  zone.add_component<ContactRecorder>();
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 30; ++i) {
    GameObject& o = make(std::string("B").append(std::to_string(i)),
                         Vec3(float(i % 5) * 0.9f - 2, 1.0f + float(i / 5) * 1.1f, float(i % 3)));
    if (i % 2)
      o.add_component<BoxCollider>();
    else
      o.add_component<CapsuleCollider>()->set_radius(0.4f);
    o.add_component<RigidBody>()->set_mass(1.0f + float(i % 4));
    o.add_component<ContactRecorder>();
    bodies.push_back(&o);
  }
  for (int i = 0; i < 10; ++i) {
    GameObject& shot = make("Shot" + std::to_string(i), Vec3(-20, 1, float(i) - 5));
    auto* sc = shot.add_component<SphereCollider>();
    sc->set_radius(0.1f);
    sc->set_trigger(i % 2 == 0);
    shot.add_component<RigidBody>()->add_force(Vec3(80, 2, 0), ForceMode::Impulse);
    shot.add_component<ContactRecorder>();
    bodies.push_back(&shot);
  }
  e.run_frames(frames_to_run, 0.02f);
  Snapshot s;
  for (GameObject* o : bodies) {
    const Vec3 p = o->transform().position();
    const Quat q = o->transform().rotation();
    s.values.insert(s.values.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  s.events = static_cast<int>(journal().size());
  return s;
}

TEST(PhysicsDeterminism, ThousandFramesTwiceGiveTheSameBits) {
  const Snapshot first = run_scene(1000);
  const Snapshot second = run_scene(1000);
  ASSERT_EQ(first.values.size(), second.values.size());
  EXPECT_EQ(0, std::memcmp(first.values.data(), second.values.data(),
                           first.values.size() * sizeof(float)));
  EXPECT_EQ(first.events, second.events);
  EXPECT_GT(first.events, 10);  // the run did make contacts
}

}  // namespace
}  // namespace engine
