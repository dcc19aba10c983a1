// The stationary shooter: its range, "IsinRange" on each entry, spacing that
// carries over, and the shots it still fires in the 1.5 s after its death.

#include <gtest/gtest.h>

#include "game/enemies/EnemyShooting.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "tests/game/support/skirmish_fixture.h"

namespace game_testing {
namespace {

class ShooterTest : public SkirmishTest {
 protected:
  // A shooter 10 units in front of the player (squared distance 100).
  EnemyShooting& shooter(float max_range = 400) {
    GameObject& o = spawn("StationaryShooter", {0, 0, 10}, &objective());
    auto* s = o.get_component<EnemyShooting>();
    s->player = &player();
    s->maxRange = max_range;
    return *s;
  }
  bool raised(EnemyShooting& s) {
    return s.game_object().get_component<engine::Animator>()->get_bool("IsinRange");
  }
  int shots() {
    int n = 0;
    for (const auto& e : engine().service<engine::Audio>().events())
      n += e.kind == engine::AudioEventKind::Play && e.clip == "gunshot";
    return n;
  }
};

TEST_F(ShooterTest, FiresOnItsFirstFrameInRangeAndRaisesIsinRangeOnEachEntry) {
  seconds(1.1);                     // the clock is past the rate
  EnemyShooting& s = shooter(100);  // exactly at the edge: out of range
  frames(5);
  EXPECT_FALSE(s.target_inRange);
  EXPECT_EQ(shots(), 0);
  s.maxRange = 100.5f;
  frame();
  EXPECT_TRUE(s.target_inRange);
  EXPECT_TRUE(raised(s));
  EXPECT_EQ(shots(), 1);  // at once, with its sound
  EXPECT_EQ(count("EnemyMissile"), 1);
  // Facing him fully.
  EXPECT_NEAR(s.transform().forward().z, -1, 1e-4);

  player().transform().set_position({0, 0, -100});
  frame();
  EXPECT_FALSE(raised(s));
  EXPECT_TRUE(s.callOnce);
  const float spacing_from = s.nextFireTime;
  player().transform().set_position({0, 0, 0});
  frame();
  EXPECT_TRUE(raised(s));
  EXPECT_FLOAT_EQ(s.nextFireTime, spacing_from);  // re-entry did not reset the spacing
  EXPECT_EQ(shots(), 1);
  seconds(2.1);
  EXPECT_EQ(shots(), 2);  // more than twice the rate after the first
  EXPECT_LT(gm().playerHealth, 100);
}

TEST_F(ShooterTest, KilledInRangeItFiresOnFor1point5SecondsAndTellsTheMissionOnce) {
  EnemyShooting& s = shooter();
  s.fireRate = 0.2f;
  const engine::Ref<GameObject> ref(s.game_object());
  seconds(1);
  s.ReduceEnemyHealth(40);
  EXPECT_TRUE(s.dead);
  EXPECT_FALSE(s.game_object().get_component<engine::BoxCollider>()->enabled());
  EXPECT_EQ(s.game_object().parent(), nullptr);
  EXPECT_EQ(objective().child_count(), 0u);
  EXPECT_TRUE(gm().is_invoking("CheckSubObjective"));
  gm().cancel_invoke("CheckSubObjective");
  const int before = shots();
  s.ReduceEnemyHealth(3);
  EXPECT_FLOAT_EQ(s.enemyHealth, -3);
  EXPECT_FALSE(gm().is_invoking("CheckSubObjective"));
  EXPECT_TRUE(log_.contains("40"));  // the health before each hit
  EXPECT_TRUE(log_.contains("0"));
  seconds(1.4);
  EXPECT_TRUE(ref);
  EXPECT_GT(shots(), before);
  frames(10);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace game_testing
