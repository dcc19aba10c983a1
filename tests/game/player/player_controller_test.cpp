// Aiming and firing: the two modes in both directions, the three fire gates
// on the game clock, the camera pulled back to the shoulder, the aiming ray
// and crosshair, and the upper-body pose per weapon.

#include <gtest/gtest.h>

#include "game/camera/CameraSmoothFollow.h"
#include "game/camera/ShakeObject.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "tests/game/support/soldier_fixture.h"

namespace game_testing {
namespace {

using engine::Vec3;

class PlayerControllerTest : public SoldierTest {
 protected:
  const std::string controls = "Canvas/PlayerControls/";
  // Shown by its own flag (the controls panel itself waits for the intro).
  bool shown(const std::string& path) { return at(path).active_self(); }
  float next_fire_time() { return field(pc(), "nextFireTime").get<float>(); }
  std::vector<double> sound_times(const std::string& clip) {
    std::vector<double> t;
    for (const auto& e : engine().service<engine::Audio>().events())
      if (e.kind == engine::AudioEventKind::OneShot && e.source == "Player" && e.clip == clip)
        t.push_back(e.time);
    return t;
  }
  static void expect_spaced(const std::vector<double>& times, double more_than) {
    for (std::size_t i = 1; i < times.size(); ++i)
      EXPECT_GT(times[i] - times[i - 1], more_than) << "shots " << i - 1 << " and " << i;
  }
};

TEST_F(PlayerControllerTest, EnteringAndLeavingShootingModeSwitchesCamerasControlsAndWeapons) {
  start();
  GameObject& cam = at("Main Camera");
  EXPECT_FALSE(pc().shooting_mode());
  pc().ActivateWeapon(0);
  ASSERT_TRUE(pc().shooting_mode());
  EXPECT_FALSE(cam.get_component<engine::SmoothFollow>()->enabled());
  EXPECT_TRUE(cam.get_component<engine::MouseLook>()->enabled());
  EXPECT_EQ(cam.transform().position(), at("Player/CamTargets/Shoulder").transform().position());
  for (const char* name : {"TouchPanel", "CrossHair", "Fire", "FireMode"})
    EXPECT_TRUE(shown(controls + name)) << name;
  EXPECT_FALSE(shown(controls + "FireMissile"));
  EXPECT_FALSE(shown(controls + "SelectGun"));
  EXPECT_TRUE(active("Player/GunMesh/UziModel"));
  EXPECT_TRUE(active("Player/WeaponHolder/Uzi"));
  EXPECT_TRUE(animator().get_bool("UziAim"));
  EXPECT_EQ(at(controls + "FireMode").get_component<engine::Image>()->override_sprite,
            "fire_mode_on");

  // Fire held by another source (the space bar) while the mode is left: hiding
  // the on-screen button alone would not release it.
  input().press("FireBullets", 7);
  frame();
  ASSERT_TRUE(pc().groundShooting);
  at(controls + "CrossHair").transform().set_local_position(Vec3(50, 20, 0));
  pc().GroundShootingMode();
  EXPECT_FALSE(pc().shooting_mode());
  EXPECT_TRUE(cam.get_component<engine::SmoothFollow>()->enabled());
  EXPECT_FALSE(cam.get_component<engine::MouseLook>()->enabled());
  for (const char* hidden : {"TouchPanel", "CrossHair", "Fire", "FireMode"})
    EXPECT_FALSE(shown(controls + hidden)) << hidden;
  EXPECT_TRUE(shown(controls + "SelectGun"));
  EXPECT_FALSE(active("Player/GunMesh/UziModel"));
  EXPECT_FALSE(active("Player/WeaponHolder/Uzi"));
  EXPECT_FALSE(animator().get_bool("UziAim"));
  EXPECT_EQ(at(controls + "FireMode").get_component<engine::Image>()->override_sprite, "");
  EXPECT_EQ(at(controls + "CrossHair").transform().local_position(), Vec3(0));
  EXPECT_FALSE(input().button("FireBullets"));
  frame();
  EXPECT_FALSE(pc().groundShooting);
  const int bullets = copies("PlayerBullet");
  seconds(1);
  EXPECT_EQ(copies("PlayerBullet"), bullets);
}

// A camera rigged with the game's damped follow camera beside the ready-made
// one: aiming switches only the ready-made one and the mouse look, and the
// damped one keeps the flag the scene gave it, in both directions.
TEST_F(PlayerControllerTest, ShootingModeLeavesTheDampedFollowCameraAsTheSceneSetIt) {
  for (const bool damped_on : {false, true}) {
    SCOPED_TRACE(damped_on ? "damped follow on" : "damped follow off");
    start();
    GameObject& cam = at("Main Camera");
    auto* damped = cam.add_component<CameraSmoothFollow>();
    damped->target = soldier();
    damped->set_enabled(damped_on);
    frame();
    auto* follow = cam.get_component<engine::SmoothFollow>();
    auto* look = cam.get_component<engine::MouseLook>();
    auto flags = [&] {
      return std::vector<bool>{follow->enabled(), look->enabled(), damped->enabled()};
    };
    ASSERT_EQ(flags(), (std::vector<bool>{true, false, damped_on}));
    pc().GroundShootingMode();
    EXPECT_EQ(flags(), (std::vector<bool>{false, true, damped_on})) << "entering";
    frames(5);
    pc().GroundShootingMode();
    EXPECT_EQ(flags(), (std::vector<bool>{true, false, damped_on})) << "leaving";
  }
}

TEST_F(PlayerControllerTest, WithStoredGunOneTheMissileButtonAndGunModelOneAreShown) {
  start({{"CurrentGun", 1}});
  pc().GroundShootingMode();
  EXPECT_TRUE(shown(controls + "FireMissile"));
  EXPECT_FALSE(shown(controls + "Fire"));
  EXPECT_TRUE(active("Player/GunMesh/BazookaModel"));
  EXPECT_FALSE(active("Player/GunMesh/UziModel"));
  pc().GroundShootingMode();
  EXPECT_FALSE(shown(controls + "FireMissile"));
  EXPECT_FALSE(active("Player/GunMesh/BazookaModel"));
}

TEST_F(PlayerControllerTest, HeldFireSpacesBulletsAndSoundsMoreThanTwiceTheirRates) {
  start();
  pc().ActivateWeapon(0);  // the uzi: fireRate 0.1
  input().press("FireBullets");
  const std::vector<double> bullets = shot_times("PlayerBullet", 100);
  ASSERT_GE(bullets.size(), 5u);
  expect_spaced(bullets, 0.2 - 1e-6);
  const std::vector<double> sounds = sound_times("gunshot");
  ASSERT_GE(sounds.size(), 3u);
  expect_spaced(sounds, 0.4 - 1e-6);
}

TEST_F(PlayerControllerTest, BulletsAndMissilesShareOneTimeBase) {
  start();
  seconds(3);  // past the first missile's wait since the game started
  pc().ActivateWeapon(0);
  input().press("FireBullets");
  // The press reaches the fixed step (and the bullet gate) one frame later.
  ASSERT_EQ(shot_times("PlayerBullet", 2).size(), 1u);
  input().release("FireBullets");
  const float bullet_base = next_fire_time();  // shot time + fireRate
  // The missile waits for the bullet's base plus missileRate (2 s).
  std::vector<double> missiles;
  for (int i = 0; i < 150 && missiles.empty(); ++i) {
    input().press("FireMissile");
    missiles = shot_times("PlayerMissile", 1);
    input().release("FireMissile");
    frame();
  }
  ASSERT_EQ(missiles.size(), 1u);
  EXPECT_FLOAT_EQ(at("Main Camera").get_component<ShakeObject>()->shakeAmount, 0.05f);
  EXPECT_GT(missiles[0], bullet_base + 2.0);
  EXPECT_LT(missiles[0], bullet_base + 2.0 + 0.1);
  EXPECT_EQ(sound_times("gunshot").size(), 2u);  // the held bullet's and the missile's
}

TEST_F(PlayerControllerTest, TheFirstMissileWaitsForItsRateOnlyRightAfterTheGameStarts) {
  start();
  input().press("FireMissile");
  EXPECT_EQ(shot_times("PlayerMissile", 2).size(), 0u);  // the clock is below missileRate
  input().release("FireMissile");
  frame();
  // A scene entered later: the time bases start at 0 again, the clock does not.
  seconds(3);
  ASSERT_EQ(engine().load_scene_now("GamePlay"), "");
  frame();
  input().press("FireMissile");
  EXPECT_EQ(shot_times("PlayerMissile", 1).size(), 1u);
}

TEST_F(PlayerControllerTest, TheCameraIsPulledBackToTheShoulderAndTheBodyTurnsWithIt) {
  start();
  pc().ActivateWeapon(2);
  GameObject& cam = at("Main Camera");
  const Vec3 anchor = at("Player/CamTargets/Shoulder").transform().position();
  cam.transform().set_position(anchor + Vec3(1, 0, 0));
  frame();  // 0.02 s x camShakeBackSpeed 5: a tenth of the way back
  EXPECT_NEAR(cam.transform().position().x, anchor.x + 0.9f, 1e-4f);

  cam.transform().set_euler_angles(Vec3(350, 30, 0));  // tilted up 10 degrees, turned right
  frame();
  EXPECT_NEAR(soldier().transform().euler_angles().y, 30, 1e-3f);
  EXPECT_NEAR(soldier().transform().euler_angles().x, 0, 1e-3f);
  EXPECT_NEAR(at("Player/UpperPivot").transform().euler_angles().x, 350, 1e-3f);
  // The machine gun's pose: the pivot's pitch, yaw 92.
  const Vec3 pose = at("Player/UpperBody").transform().local_euler_angles();
  EXPECT_NEAR(pose.x, 350, 1e-3f);
  EXPECT_NEAR(pose.y, 92, 1e-3f);
}

TEST_F(PlayerControllerTest, TheAimingRayPutsTheCrosshairOnWhatItHitsAndLeavesItOnAMiss) {
  start();
  pc().ActivateWeapon(0);
  GameObject& cam = at("Main Camera");
  frames(3);
  // The shooter stands ahead of the start, on layer 0.
  const engine::Json hit = field(pc(), "hit");
  const Vec3 point(hit["point"][0].get<float>(), hit["point"][1].get<float>(),
                   hit["point"][2].get<float>());
  EXPECT_NEAR(point.z, 34, 1e-3f);  // the shooter's near face
  const Vec3 screen = cam.get_component<engine::Camera>()->world_to_screen_point(point);
  auto* cross = at(controls + "CrossHair").get_component<engine::RectTransform>();
  EXPECT_NEAR(cross->screen_rect().center().x, screen.x, 0.5f);
  EXPECT_NEAR(cross->screen_rect().center().y, screen.y, 0.5f);

  // Looking up at the sky: nothing is hit and the crosshair stays.
  const engine::Vec2 before = cross->screen_rect().center();
  cam.transform().set_euler_angles(Vec3(300, 0, 0));
  frames(3);
  EXPECT_EQ(cross->screen_rect().center(), before);
}

TEST_F(PlayerControllerTest, EnablingShowsItsControlsAndDisableAllControllesHidesThem) {
  start();
  const std::string stick = controls + "Joystick";
  pc().DisableAllControlles();
  EXPECT_FALSE(shown(stick));
  pc().set_enabled(false);
  pc().set_enabled(true);
  EXPECT_TRUE(shown(stick));
  EXPECT_EQ(field(pc(), "transforming"), false);
}

TEST_F(PlayerControllerTest, DeathStopsFiringAimingAndTheStick) {
  start();
  engine().destroy(at("Shooter"));  // bullets that hit him would vanish from the count
  seconds(0.5);
  pc().ActivateWeapon(0);
  input().press("FireBullets");
  frames(5);
  ASSERT_GE(copies("PlayerBullet"), 1);
  gm().ReducePlayerHealth(1000);
  const int bullets = copies("PlayerBullet");
  stick(1, 0);
  seconds(1);
  EXPECT_EQ(copies("PlayerBullet"), bullets);
  EXPECT_FLOAT_EQ(animator().get_float("Turn"), 0);  // no move reached the animator
  EXPECT_NEAR(soldier().transform().euler_angles().y, 0, 1e-3f);
}

}  // namespace
}  // namespace game_testing
