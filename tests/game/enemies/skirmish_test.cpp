// A whole fight: two soldiers and a shooter under the objective engage the
// player and hurt him; his missiles and bullets kill them; the mission
// controller's check finds the objective empty and wins the level.

#include <gtest/gtest.h>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "tests/game/support/skirmish_fixture.h"

namespace game_testing {
namespace {

TEST_F(SkirmishTest, EnemiesHurtThePlayerAndTheirDeathsWinTheObjective) {
  auto& s1 = *spawn("GroundSoldier", {-4, 0, 12}, &objective()).get_component<EnemyFireGrounded>();
  auto& s2 = *spawn("GroundSoldier", {4, 0, 12}, &objective()).get_component<EnemyFireGrounded>();
  auto& turret =
      *spawn("StationaryShooter", {0, 0, 20}, &objective()).get_component<EnemyShooting>();
  for (EnemyFireGrounded* s : {&s1, &s2}) s->player = &player();
  turret.player = &player();
  seconds(8);
  const float hurt = gm().playerHealth;
  EXPECT_LT(hurt, 100);
  EXPECT_GT(logged("INN"), 2);

  // His missile (the plane's kind) at the turret: four hits kill it.
  for (int i = 0; i < 4; ++i) {
    spawn("EnemyMissile", {0, 1.4f, 17}, nullptr, {0, 0, 1});
    frames(10);
  }
  EXPECT_TRUE(turret.dead);
  // His particle bullets call the soldiers' damage operation.
  s1.ReduceEnemyHealth(30);
  s2.ReduceEnemyHealth(30);
  EXPECT_EQ(objective().child_count(), 0u);
  seconds(3.1);
  EXPECT_TRUE(gm().is_invoking("WinDelay"));
  seconds(3.1);
  EXPECT_FALSE(gm().is_invoking("WinDelay"));  // the win went to the interface
  EXPECT_EQ(count("GroundSoldier") + count("StationaryShooter"), 0);
}

}  // namespace
}  // namespace game_testing
