// The ground soldier against a plain player body: the cycle's timeline, the
// squared range, re-entry after the cycle, facing, and a single death that
// empties the objective and wins it.

#include <gtest/gtest.h>

#include "game/enemies/EnemyFireGrounded.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "tests/game/support/skirmish_fixture.h"

namespace game_testing {
namespace {

class GroundSoldierTest : public SkirmishTest {
 protected:
  // A soldier 10 units in front of the player (squared distance 100), under
  // the objective, facing away from him.
  EnemyFireGrounded& soldier(float max_range = 400) {
    GameObject& o = spawn("GroundSoldier", {0, 0, 10}, &objective());
    auto* s = o.get_component<EnemyFireGrounded>();
    s->player = &player();
    s->maxRange = max_range;
    return *s;
  }
  engine::Animator& anim(EnemyFireGrounded& s) {
    return *s.game_object().get_component<engine::Animator>();
  }
  void until(double t) {
    while (now() < t - 1e-6) frame();
  }
  std::string pose(EnemyFireGrounded& s) {
    std::string p;
    for (const char* b : {"Run", "Shoot", "Reload", "Strafe"})
      if (anim(s).get_bool(b)) p += p.empty() ? b : std::string("+") + b;
    return p.empty() ? "none" : p;
  }
};

TEST_F(GroundSoldierTest, CycleRunsShootReloadStrafeShootAndFiresOnlyWhileShooting) {
  EnemyFireGrounded& s = soldier();
  frame();  // the first frame in range: the cycle starts here
  const double t = now();
  EXPECT_EQ(logged("First"), 1);
  EXPECT_EQ(logged("Run"), 1);
  struct Step {
    double at;
    const char* pose;
  };
  const Step steps[] = {{0.5, "Run"},     {0.97, "Run"},    {1.03, "Shoot"},  {2.97, "Shoot"},
                        {3.03, "Reload"}, {3.97, "Reload"}, {4.03, "Strafe"}, {4.99, "Strafe"},
                        {5.05, "Shoot"},  {9.0, "Shoot"}};
  int shots_while_not_shooting = 0;
  double last_shot = -1;
  double closest = 1e9;
  for (const Step& step : steps) {
    while (now() < t + step.at - 1e-6) {
      const int before = logged("INN");
      const bool shooting_before = anim(s).get_bool("Shoot");
      frame();
      if (logged("INN") > before) {
        if (!shooting_before) ++shots_while_not_shooting;
        if (last_shot >= 0) closest = std::min(closest, now() - last_shot);
        last_shot = now();
      }
    }
    EXPECT_EQ(pose(s), step.pose) << "at t + " << step.at;
  }
  EXPECT_EQ(shots_while_not_shooting, 0);
  EXPECT_GE(logged("INN"), 3);
  // Shots come more than twice the rate apart (to the float the shot time is
  // kept in).
  EXPECT_GT(closest, 2 * s.fireRate - 1e-3);
  EXPECT_FLOAT_EQ(s.maxRange, 300);   // after the first shot, whatever the scene set
  EXPECT_LT(gm().playerHealth, 100);  // the bullets reached him
  EXPECT_GT(logged("A"), 0);
  EXPECT_GT(logged("B"), 0);
  // The gun is heard while he fires.
  int gun = 0;
  for (const auto& e : engine().service<engine::Audio>().events())
    gun += e.kind == engine::AudioEventKind::OneShot && e.clip == "gunshot";
  EXPECT_GT(gun, 0);
}

TEST_F(GroundSoldierTest, RangeIsASquaredDistanceAndItsEdgeIsOutside) {
  struct Case {
    float max_range;  // the player stands at squared distance 100
    bool engaged;
  };
  for (const Case c : {Case{100, false}, Case{100.5f, true}, Case{10.5f, false}}) {
    SCOPED_TRACE(c.max_range);
    const int first = logged("First"), shots = logged("INN");
    EnemyFireGrounded& s = soldier(c.max_range);
    seconds(3);
    EXPECT_EQ(logged("First") > first, c.engaged);
    EXPECT_EQ(logged("INN") > shots, c.engaged);
    engine().destroy(s.game_object());
    frame();
  }
}

TEST_F(GroundSoldierTest, BackInRangeAfterTheCycleHeIsFacedButNotFiredAt) {
  EnemyFireGrounded& s = soldier();
  seconds(6);  // the whole cycle, ending in "Shoot"
  ASSERT_GT(logged("INN"), 0);
  player().transform().set_position({0, 0, -100});
  seconds(1);
  EXPECT_EQ(pose(s), "none");
  player().transform().set_position({8, 0, 10});  // beside him, back in range
  const int shots = logged("INN");
  seconds(4);
  EXPECT_EQ(logged("INN"), shots);
  EXPECT_EQ(logged("First"), 1);  // the cycle never starts again
  const Vec3 facing = s.transform().forward();
  EXPECT_NEAR(facing.x, 1, 1e-4);
  EXPECT_NEAR(facing.z, 0, 1e-4);
}

TEST_F(GroundSoldierTest, WithoutTheAxisLockHePitchesTowardsAPlayerAbove) {
  for (const bool lock : {true, false}) {
    SCOPED_TRACE(lock);
    EnemyFireGrounded& s = soldier();
    s.lockToYaxis = lock;
    player().transform().set_position({0, 10, 0});
    frames(2);
    const Vec3 e = s.transform().euler_angles();
    if (lock) {
      EXPECT_FLOAT_EQ(e.x, 0);
      EXPECT_FLOAT_EQ(e.z, 0);
    } else {
      EXPECT_NEAR(e.x, 360 - 45, 0.01);  // tilted up by 45 degrees
    }
    EXPECT_NEAR(e.y, 180, 0.01);
    engine().destroy(s.game_object());
    player().transform().set_position({0, 0, 0});
    frame();
  }
}

TEST_F(GroundSoldierTest, DiesOnceAtZeroLeavesTheObjectiveAndTheLevelIsWon) {
  EnemyFireGrounded& s = soldier();
  s.useBlastOnDeath = false;
  GameObject& o = s.game_object();
  const engine::Ref<GameObject> ref(o);
  seconds(1.5);
  s.ReduceEnemyHealth(10);
  EXPECT_EQ(o.parent(), &objective());
  EXPECT_FALSE(gm().is_invoking("CheckSubObjective"));
  s.ReduceEnemyHealth(20);  // exactly 0
  EXPECT_EQ(o.parent(), nullptr);
  EXPECT_FALSE(o.get_component<engine::CapsuleCollider>()->enabled());
  EXPECT_TRUE(gm().is_invoking("CheckSubObjective"));
  frame();
  EXPECT_EQ(o.get_component<engine::Animator>()->current_state(), "Dead");
  const int shots = logged("INN");
  seconds(3.1);
  EXPECT_EQ(logged("INN"), shots);  // the dead hold fire
  EXPECT_TRUE(gm().is_invoking("WinDelay"));
  EXPECT_FALSE(gm().is_invoking("CheckSubObjective"));
  s.ReduceEnemyHealth(5);  // lowers health, tells nobody
  EXPECT_FLOAT_EQ(s.enemyHealth, -5);
  EXPECT_FALSE(gm().is_invoking("CheckSubObjective"));
  EXPECT_TRUE(ref);
  seconds(2);
  EXPECT_FALSE(ref);  // gone 5 s after death
  EXPECT_EQ(count("Blast"), 0);
}

TEST_F(GroundSoldierTest, BlastOnDeathOnlyWhenAsked) {
  for (const bool blast : {false, true}) {
    EnemyFireGrounded& s = soldier();
    s.useBlastOnDeath = blast;
    s.ReduceEnemyHealth(100);
    frame();
    EXPECT_EQ(count("Blast"), blast ? 1 : 0);
    seconds(2.1);
    EXPECT_EQ(count("Blast"), 0);
  }
}

}  // namespace
}  // namespace game_testing
