// Missiles and enemy bullets through the physics world: launch, what each
// damages by tag, crates, the burst that outlives the missile, and lifetime.

#include <gtest/gtest.h>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "game/enemies/MissileMover.h"
#include "game/enemies/MoverBullet.h"
#include "game/vehicles/CarDamage.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "tests/game/support/skirmish_fixture.h"

namespace game_testing {
namespace {

// Shots start at the origin at height 1.4 and fly along +z. The player is moved 500 units behind
// them, so no shot meets him by accident and shooters on the targets find him out of range.
class HostileProjectileTest : public SkirmishTest {
 protected:
  HostileProjectileTest() { player().transform().set_position({0, 0, -500}); }

  // A plain object with a box collider and this tag, 6 units ahead.
  GameObject& target(const std::string& tag) {
    GameObject& o = engine().create_object("Target");
    o.set_tag(tag);
    // The box is 2 units deep, so a shot meets its near face at z = 5.
    o.transform().set_position({0, 1.4f, 6});
    o.add_component<engine::BoxCollider>()->set_size({2, 2, 2});
    return o;
  }
  GameObject& fire(const std::string& name) { return spawn(name, {0, 1.4f, 0}); }
};

TEST_F(HostileProjectileTest, EachHurtsOnlyWhatItIsMeantToByTag) {
  struct Case {
    const char* projectile;
    const char* tag;
    bool hurts;
  };
  // Tags are compared with their case, so "car" is hurt by a missile and "Car" is not.
  const Case cases[] = {
      {"EnemyMissile", "Enemy", true}, {"EnemyMissile", "Player", true},
      {"EnemyMissile", "car", true},   {"EnemyMissile", "Car", false},
      {"EnemyBullet", "Player", true}, {"EnemyBullet", "Enemy", false},
      {"EnemyBullet", "car", false},   {"EnemyBullet", "Untagged", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.projectile) + " at " + c.tag);
    GameObject& t = target(c.tag);
    // Every target carries both kinds of health whatever its tag, so only the tag can decide which
    // one is lowered.
    auto* shooter = t.add_component<EnemyShooting>();  // a shooter out of range
    auto* car = t.add_component<CarDamage>();
    shooter->enemyHealth = car->health = 100;
    // Player damage is kept by the game manager and carries over from case to case, so the
    // starting value is read anew each time.
    const float player_before = gm().playerHealth;
    const engine::Ref<GameObject> shot(fire(c.projectile));
    frames(30);
    EXPECT_FALSE(shot);  // removed at the first contact, whatever it hit
    float lost = 0;
    if (t.compare_tag("Enemy")) lost = 100 - shooter->enemyHealth;
    if (t.compare_tag("car")) lost = 100 - car->health;
    if (t.compare_tag("Player")) lost = player_before - gm().playerHealth;
    EXPECT_EQ(lost > 0, c.hurts);
    // The sum catches damage in the wrong place: a hit on a holder that the tag does not name
    // lowers the left side but not lost.
    EXPECT_FLOAT_EQ(shooter->enemyHealth + car->health + gm().playerHealth,
                    200 + player_before - lost);  // nothing else was touched
    engine().destroy(t);
    frames(120);  // bursts gone
  }
}

TEST_F(HostileProjectileTest, AMissileLeavesAGroundSoldierUnhurtButStillBursts) {
  GameObject& s = spawn("GroundSoldier", {0, 0, 6});
  s.get_component<EnemyFireGrounded>()->player = &player();
  const engine::Ref<GameObject> shot(fire("EnemyMissile"));
  frames(30);
  EXPECT_FALSE(shot);
  // 30 is the health he starts with.
  EXPECT_FLOAT_EQ(s.get_component<EnemyFireGrounded>()->enemyHealth, 30);
  EXPECT_EQ(count("MissileBurst"), 1);
}

TEST_F(HostileProjectileTest, TheBurstOutlivesTheMissileByTwoSeconds) {
  target("Untagged");
  const engine::Ref<GameObject> shot(fire("EnemyMissile"));
  double hit = -1;
  // The missile's removal marks the moment of the hit, and the frame limit keeps a missed target
  // from looping forever.
  for (int i = 0; i < 60 && hit < 0; ++i) {
    frame();
    if (!shot) hit = now();
  }
  ASSERT_GT(hit, 0);
  EXPECT_EQ(count("MissileBurst"), 1);
  EXPECT_EQ(logged("A"), 1);
  // 1.9 s and then 0.2 s more bracket the burst's two seconds, at 1.9 and 2.1.
  seconds(1.9);
  EXPECT_EQ(count("MissileBurst"), 1);
  seconds(0.2);
  EXPECT_EQ(count("MissileBurst"), 0);
}

TEST_F(HostileProjectileTest, MissilesThrowCratesAwayBulletsOnlyNudgeThem) {
  for (const char* name : {"EnemyMissile", "EnemyBullet"}) {
    SCOPED_TRACE(name);
    const bool missile = std::string(name) == "EnemyMissile";
    GameObject& crate = spawn("Crate", {0, 1.4f, 6});
    // A missile destroys the crate, so its survival is asked of this reference. The plain one is
    // used below only when the crate is still there.
    const engine::Ref<GameObject> box(crate);
    GameObject& shot = fire(name);
    // A trigger reports contact without pushing; only a solid collider can pass motion on to the
    // crate.
    shot.get_component<engine::SphereCollider>()->set_trigger(false);  // a solid round
    const engine::Ref<GameObject> round(shot);
    frames(30);
    EXPECT_FALSE(round);
    EXPECT_EQ(static_cast<bool>(box), !missile);
    if (!missile) {
      EXPECT_GT(crate.get_component<engine::RigidBody>()->velocity().y, 0);
      engine().destroy(crate);
    }
    EXPECT_EQ(count("MissileBurst"), missile ? 1 : 0);
    // Enough frames for the missile's burst to end, so the bullet's count starts from zero.
    frames(120);
  }
}

TEST_F(HostileProjectileTest, LaunchedByOneImpulseAndGoneAfterTheirLifetime) {
  GameObject& m = fire("EnemyMissile");
  const engine::Ref<GameObject> ref(m);
  frame();
  EXPECT_NEAR(m.get_component<engine::RigidBody>()->velocity().z, 30, 1e-3);  // Speed / mass
  // With the single frame above this comes just short of 5 s, and the next wait passes it.
  seconds(4.9);
  EXPECT_TRUE(ref);
  seconds(0.2);
  EXPECT_FALSE(ref);                    // Lifetime 5
  EXPECT_EQ(count("MissileBurst"), 0);  // a missile that met nothing shows no burst
}

}  // namespace
}  // namespace game_testing
