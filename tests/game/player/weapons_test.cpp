// The weapon wheel: which slots it offers by stored ownership, and what
// equipping each slot copies into the player controller.

#include <gtest/gtest.h>

#include "game/mission/WeaponStats.h"
#include "platform/ui/button.h"
#include "tests/game/support/soldier_fixture.h"

namespace game_testing {
namespace {

using engine::Vec3;

class WeaponsTest : public SoldierTest {
 protected:
  const std::string wheel = "Canvas/PlayerControls/WeaponWheel";
  bool usable(int slot) {
    return at(wheel + "/Slot" + std::to_string(slot)).get_component<engine::Button>()->interactable;
  }
};

TEST_F(WeaponsTest, TheWheelOffersASlotOnlyWhenItsStoredKeyIsExactlyOne) {
  struct Case {
    int stored;
    bool offered;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.stored);
    start({{"Weapon1", c.stored}, {"Weapon2", c.stored}});
    pc().ShowInventory();
    EXPECT_TRUE(at(wheel).active_self());
    EXPECT_TRUE(usable(0));  // stored by the mission controller when the scene starts
    EXPECT_EQ(usable(1), c.offered);
    EXPECT_EQ(usable(2), c.offered);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
    pc().CloseInventory();
    EXPECT_FALSE(at(wheel).active_self());
  }
  // Bought later: the wheel reads the store again each time it opens.
  engine().settings().set("Weapon2", 1);
  pc().ShowInventory();
  EXPECT_TRUE(usable(2));
}

TEST_F(WeaponsTest, EquippingASlotCopiesItsRecordMuzzleAndPoseAndStartsAiming) {
  struct Case {
    int slot;
    const char* weapon;
    const char* projectile;
    float rate;
    const char* sound;
    const char* aim;
    float yaw;
  };
  const Case cases[] = {
      {0, "Uzi", "PlayerBullet", 0.1f, "gunshot", "UziAim", 16},
      {1, "Bazooka", "PlayerRocket", 1, "missile", "BazookaAim", 2},
      {2, "MachineGun", "PlayerBullet", 0.05f, "gunshot", "Aim", 92},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    start();
    seconds(1.5);  // past the slowest rate, so the first shot is free
    engine().clock().set_time_scale(0.01f);
    animator().set_layer_weight(1, 0);
    pc().ShowInventory();
    pc().ActivateWeapon(c.slot);
    const std::string holder = "Player/WeaponHolder/";
    EXPECT_EQ(pc().new_spawnPoint.get(), &at(holder + c.weapon + "/Muzzle"));
    EXPECT_EQ(pc().Player_Bullet.name(), c.projectile);
    EXPECT_FLOAT_EQ(pc().fireRate, c.rate);
    EXPECT_EQ(field(pc(), "gun_fire_audio"), c.sound);
    EXPECT_EQ(pc().uperBodyRotation, Vec3(0, 2, 0));
    EXPECT_TRUE(pc().shooting_mode());
    EXPECT_TRUE(animator().get_bool(c.aim));
    EXPECT_FLOAT_EQ(animator().get_layer_weight(1), 1);
    for (const char* shoot : {"UziShoot", "BazookaShoot", "Shoot"})
      EXPECT_FALSE(animator().get_bool(shoot)) << shoot;  // no weapon was shown when raised
    for (const char* w : {"Uzi", "Bazooka", "MachineGun"})
      EXPECT_EQ(at(holder + w).active_self(), std::string(w) == c.weapon) << w;
    EXPECT_FALSE(at(wheel).active_self());
    EXPECT_FALSE(at("Canvas/PlayerControls/SelectGun").active_self());
    EXPECT_FLOAT_EQ(engine().clock().time_scale(), 1);
    frame();
    const Vec3 pose = at("Player/UpperBody").transform().local_euler_angles();
    EXPECT_NEAR(pose.y, c.yaw, 1e-3f);
    EXPECT_NEAR(pc().uperBodyRotation.y, c.yaw, 1e-3f);

    // Shots now start at the muzzle, as the weapon's projectile.
    input().press("FireBullets");
    frames(3);
    input().release("FireBullets");
    EXPECT_GE(copies(c.projectile), 1);
  }
}

TEST_F(WeaponsTest, EquippingWhileAimingTogglesTheModeOffAndHidesTheWeapon) {
  start();
  pc().ActivateWeapon(0);
  pc().ActivateWeapon(2);
  EXPECT_FALSE(pc().shooting_mode());
  EXPECT_FALSE(at("Player/WeaponHolder/MachineGun").active_self());
  EXPECT_FLOAT_EQ(pc().fireRate, 0.05f);  // the record was still copied
}

TEST_F(WeaponsTest, ASlotWithoutAWeaponObjectEquipsNothingButStillToggles) {
  start();
  pc().ActivateWeapon(7);
  EXPECT_TRUE(pc().shooting_mode());
  EXPECT_EQ(pc().new_spawnPoint.get(), &at("Player/WeaponHolder/Uzi/Muzzle"));  // unchanged
  EXPECT_FLOAT_EQ(pc().fireRate, 5);
  EXPECT_EQ(pc().uperBodyRotation, Vec3(0));  // only slots 0 to 2 set the pose
}

}  // namespace
}  // namespace game_testing
