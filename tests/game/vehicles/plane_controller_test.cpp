// The player's plane on the test level: the flight step from the stick and
// the throttle, the guns and their damage, missile pairs, the crosshair, and
// the transformation into the walking robot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/camera/CameraSmoothFollow.h"
#include "game/player/BulletScript.h"
#include "game/player/PlayerController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/vehicles/PlaneController.h"
#include "game/vehicles/PlaneParts.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/smooth_follow.h"
#include "platform/input/virtual_input.h"
#include "platform/math/rotation.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/rect_transform.h"
#include "tests/game/support/level_fixture.h"

namespace game_testing {
namespace {

using engine::Vec3;

class PlaneTest : public LevelTest {
 protected:
  // In the plane, `height` above the airfield, facing +Z.
  void fly(int gun_level = 0, float height = 40) {
    start({{"CurrentLevel", 3}, {"gunLevel", gun_level}});
    frames(150);  // past the first missile spacing
    at("PlayerPlane").transform().set_position({20, height, 200});
    ui().ActivateControl(2);
    frame();
  }
  engine::VirtualInput& input() { return engine().service<engine::VirtualInput>(); }
  PlaneController& pc() { return *at("PlayerPlane").get_component<PlaneController>(); }
  engine::RigidBody& rb() { return *at("PlayerPlane").get_component<engine::RigidBody>(); }
  Vec3 euler() { return at("PlayerPlane").transform().euler_angles(); }
  float body_roll() { return at("PlayerPlane/Model/Body").transform().local_euler_angles().z; }
  void steps(int n) { frames(n); }
  int count(const std::string& prefix) {
    int n = 0;
    for (auto* body : engine().find_objects_of_type<engine::RigidBody>())
      n += body->game_object().name().rfind(prefix, 0) == 0;
    return n;
  }
  // The newest copy of the missile template.
  GameObject* newest_missile() {
    GameObject* last = nullptr;
    for (auto* body : engine().find_objects_of_type<engine::RigidBody>())
      if (body->game_object().name().rfind("PlayerMissile", 0) == 0) last = &body->game_object();
    return last;
  }
  engine::ParticleSystem& gun(int i) {
    return *at(i == 0 ? "PlayerPlane/GunL" : "PlayerPlane/GunR")
                .get_component<engine::ParticleSystem>();
  }
};

TEST_F(PlaneTest, PitchStopsAtFiftyDegreesEachWayAndLevelsOut) {
  for (float stick : {1.0f, -1.0f}) {
    SCOPED_TRACE(stick);
    fly();
    input().set_axis("Vertical", stick);
    steps(100);
    const float pitch = PlaneController::ClampAngle(euler().x);
    // Held at the limit, past it by at most one step.
    EXPECT_GE(std::abs(pitch), 50.0f);
    EXPECT_LT(std::abs(pitch), 51.0f);
    EXPECT_EQ(pitch > 0, stick > 0);
    // Centred: back to level, a tenth of the way per step.
    input().set_axis("Vertical", 0);
    steps(1);
    EXPECT_NEAR(PlaneController::ClampAngle(euler().x), pitch * 0.9f, 0.2f);
    steps(60);
    EXPECT_LT(std::abs(PlaneController::ClampAngle(euler().x)), 0.5f);
  }
}

TEST_F(PlaneTest, TurningYawsAndRollsTheModelWithoutLimit) {
  fly();
  const float yaw = euler().y;
  // The plane's own roll goes to 0 at once on a turn.
  at("PlayerPlane").transform().set_euler_angles({0, yaw, 20});
  input().set_axis("Horizontal", 1);
  steps(1);
  EXPECT_NEAR(euler().z, 0, 0.01f);
  steps(9);
  EXPECT_NEAR(engine::delta_angle(yaw, euler().y), 10, 0.05f);
  EXPECT_NEAR(engine::delta_angle(0, body_roll()), -50, 0.05f);
  steps(90);  // 500° of roll by now: still growing
  EXPECT_NEAR(engine::delta_angle(0, body_roll()), engine::delta_angle(0, -500), 0.1f);

  // Between -0.8 and 0.8 (but not 0): no turn, no levelling.
  const float yaw_now = euler().y;
  const float roll_now = body_roll();
  for (float stick : {0.5f, -0.8f, 0.8f, 0.01f}) {
    SCOPED_TRACE(stick);
    input().set_axis("Horizontal", stick);
    steps(5);
    EXPECT_NEAR(engine::delta_angle(yaw_now, euler().y), 0, 0.01f);
    EXPECT_NEAR(engine::delta_angle(roll_now, body_roll()), 0, 0.01f);
  }
  // Released to 0: the model rolls back towards level along the shorter arc.
  input().set_axis("Horizontal", 0);
  steps(1);
  EXPECT_NEAR(engine::delta_angle(0, body_roll()), engine::delta_angle(0, roll_now) * 0.9f, 0.2f);
  steps(100);
  EXPECT_NEAR(engine::delta_angle(0, body_roll()), 0, 0.1f);

  // Left the other way.
  input().set_axis("Horizontal", -1);
  steps(4);
  EXPECT_NEAR(engine::delta_angle(0, body_roll()), 20, 0.2f);
}

TEST_F(PlaneTest, ThrottlePushesAlongTheNose) {
  fly();
  at("Canvas/AirControls/Throttle").get_component<engine::Slider>()->set_value(1);
  EXPECT_FLOAT_EQ(field(pc(), "forwardInput").get<float>(), 1);
  seconds(1);
  // 500 × 1 × 0.02 = 10 m/s² (less a little drag).
  const Vec3 vel = rb().velocity();
  EXPECT_NEAR(glm::length(vel), 10, 1);
  EXPECT_GT(glm::dot(glm::normalize(vel), at("PlayerPlane").transform().forward()), 0.99f);
  at("Canvas/AirControls/Throttle").get_component<engine::Slider>()->set_value(0);
  const float speed = glm::length(rb().velocity());
  seconds(1);
  EXPECT_LT(glm::length(rb().velocity()), speed);  // no thrust, only drag
}

TEST_F(PlaneTest, MissilePairsAtTheirSpacingAndWithThePlanesSpeed) {
  fly();
  // At rest: the pair gets nothing from the plane.
  input().press("FireMissile");
  frame();
  input().release("FireMissile");
  EXPECT_EQ(count("PlayerMissile"), 2);
  GameObject* last = newest_missile();
  ASSERT_NE(last, nullptr);
  EXPECT_LT(
      glm::distance(last->transform().position(), at("PlayerPlane/GunR").transform().position()),
      0.1f);
  frame();
  EXPECT_LT(glm::length(last->get_component<engine::RigidBody>()->velocity()), 0.01f);

  // The next pair only past twice the spacing after the first.
  auto fire = [&] {
    input().press("FireMissile");
    frame();
    input().release("FireMissile");
    frame();
  };
  seconds(2.5);
  fire();
  EXPECT_EQ(count("PlayerMissile"), 2);
  seconds(1.6);
  at("Canvas/AirControls/Throttle").get_component<engine::Slider>()->set_value(1);
  seconds(1);
  const float speed = glm::length(rb().velocity());
  fire();
  EXPECT_EQ(count("PlayerMissile"), 4);
  last = newest_missile();
  ASSERT_NE(last, nullptr);
  EXPECT_NEAR(glm::length(last->get_component<engine::RigidBody>()->velocity()), speed, 0.5f);
}

TEST_F(PlaneTest, GunDamageFollowsTheStoredGunLevel) {
  for (auto [level, damage] : {std::pair{0, 3.0f}, {1, 5.0f}, {2, 6.0f}, {3, 8.0f}, {4, 3.0f}}) {
    SCOPED_TRACE(level);
    fly(level);
    EXPECT_FLOAT_EQ(at("PlayerPlane/GunL").get_component<BulletScript>()->damage, damage);
    EXPECT_FLOAT_EQ(gun(0).emission().rate_over_time, 5);
    EXPECT_FLOAT_EQ(gun(1).emission().rate_over_time, 5);
  }
}

TEST_F(PlaneTest, GunsFireWhileHeldAndAimAtWhatTheCameraSees) {
  fly();
  // A wall ahead on the aiming layers.
  GameObject& wall = engine().create_object("Wall");
  wall.transform().set_position({20, 40, 260});
  wall.add_component<engine::BoxCollider>()->set_size({200, 100, 1});
  frames(20);  // the plane's camera settles behind it
  input().press("FireBullets");
  frames(5);
  EXPECT_TRUE(gun(0).is_playing());
  EXPECT_TRUE(gun(1).is_playing());
  EXPECT_TRUE(at("PlayerPlane/GunL").get_component<engine::AudioSource>()->is_playing());
  const float hit_z = field(pc(), "hit")["point"][2].get<float>();
  EXPECT_NEAR(hit_z, 259.5f, 0.1f);
  for (int i = 0; i < 2; ++i) {
    const engine::Transform& g = gun(i).transform();
    const Vec3 point(field(pc(), "hit")["point"][0].get<float>(),
                     field(pc(), "hit")["point"][1].get<float>(), hit_z);
    EXPECT_GT(glm::dot(g.forward(), glm::normalize(point - g.position())), 0.9999f) << i;
  }
  input().release("FireBullets");
  frames(1);
  EXPECT_FALSE(gun(0).is_playing());
  EXPECT_FALSE(gun(1).is_playing());
  EXPECT_FALSE(at("PlayerPlane/GunL").get_component<engine::AudioSource>()->is_playing());
}

TEST_F(PlaneTest, AParkedPlaneIgnoresTheStickAndTheTriggers) {
  start({{"CurrentLevel", 3}});
  frames(150);
  const Vec3 rot = euler();
  input().set_axis("Horizontal", 1);
  input().set_axis("Vertical", 1);
  input().press("FireBullets");
  input().press("FireMissile");
  frames(10);
  EXPECT_EQ(euler(), rot);
  EXPECT_FALSE(gun(0).is_playing());
  EXPECT_TRUE(field(pc(), "spawnedMissile").is_null());  // (the soldier fires his own)
}

// The model's propeller and control surfaces, as PlaneParts turns them from
// the pilot's controls.
TEST_F(PlaneTest, PropellerSpinsWithTheThrottleAndSurfacesFollowTheStick) {
  fly();
  GameObject& plane = at("PlayerPlane");
  GameObject* parts[5];
  const char* names[] = {"Prop", "AileronL", "AileronR", "Elevator", "Rudder"};
  for (int i = 0; i < 5; ++i) parts[i] = &engine().create_object(names[i], &plane);
  auto* pp = plane.add_component<PlaneParts>();
  pp->propeller = engine::Ref<GameObject>(parts[0]);
  pp->leftAileron = engine::Ref<GameObject>(parts[1]);
  pp->rightAileron = engine::Ref<GameObject>(parts[2]);
  pp->elevator = engine::Ref<GameObject>(parts[3]);
  pp->rudder = engine::Ref<GameObject>(parts[4]);
  auto spun = [&](float throttle) {
    pc().PlaneForward(throttle);
    float total = 0;
    float last = pp->spin_degrees();
    for (int i = 0; i < 10; ++i) {
      frame();
      total += std::fmod(pp->spin_degrees() - last + 360.0f, 360.0f);
      last = pp->spin_degrees();
    }
    return total;
  };
  const float idle = spun(0), full = spun(1);
  EXPECT_NEAR(idle, pp->idleSpin * 0.2f, 1);
  EXPECT_NEAR(full, pp->fullSpin * 0.2f, 1);
  input().set_axis("Horizontal", 1);
  input().set_axis("Vertical", -1);
  steps(100);
  auto pitch = [&](int i) {
    return PlaneController::ClampAngle(parts[i]->transform().local_euler_angles().x);
  };
  EXPECT_NEAR(pitch(1), -pp->surfaceAngle, 0.5f);  // left aileron down
  EXPECT_NEAR(pitch(2), pp->surfaceAngle, 0.5f);   // right aileron up
  EXPECT_NEAR(pitch(3), -pp->surfaceAngle, 0.5f);
  EXPECT_NEAR(PlaneController::ClampAngle(parts[4]->transform().local_euler_angles().y),
              -pp->surfaceAngle, 0.5f);
  input().set_axis("Horizontal", 0);
  input().set_axis("Vertical", 0);
  steps(100);
  EXPECT_NEAR(pitch(1), 0, 0.1f);
}

TEST_F(PlaneTest, TurnsIntoTheRobotThatWalksAndFires) {
  fly(0, 5);
  input().press("FireBullets");
  frames(2);
  at("Canvas/AirControls/Throttle").get_component<engine::Slider>()->set_value(0.5f);
  seconds(2.1);  // the robot button shows 2 s after the throttle moved
  EXPECT_TRUE(active("Canvas/AirControls/Robot"));
  at("PlayerPlane").transform().set_euler_angles({10, 30, 5});
  click("Canvas/AirControls/Robot");

  EXPECT_EQ(field(pc(), "transforming"), true);
  EXPECT_FALSE(active("Canvas/AirControls/PlaneJoystick"));  // the controls hidden meanwhile
  EXPECT_FALSE(active("Canvas/AirControls/Fire"));
  EXPECT_FALSE(input().button("FireBullets"));
  EXPECT_FALSE(active("PlayerPlane/Model"));
  EXPECT_TRUE(active("PlayerPlane/Transformer"));
  EXPECT_FLOAT_EQ(at("Canvas/AirControls/Throttle").get_component<engine::Slider>()->value(), 0);
  EXPECT_TRUE(at("PlayerPlane").get_component<engine::AudioSource>()->is_playing());
  // Meanwhile the flight step does nothing: the guns fire on though released.
  input().set_axis("Vertical", 1);
  seconds(1.1);
  EXPECT_TRUE(gun(0).is_playing());
  EXPECT_NEAR(euler().x, 10, 0.01f);
  click("Canvas/AirControls/Robot");  // a second press is ignored
  EXPECT_TRUE(active("PlayerPlane/Transformer"));

  seconds(0.15);  // 1.2 s after the first press
  EXPECT_FALSE(active("PlayerPlane/Transformer"));
  EXPECT_TRUE(active("PlayerPlane/Robot"));
  GameObject& robot = at("PlayerPlane");
  EXPECT_FALSE(pc().enabled());
  // With the flight controller off for good, its guns stop at last.
  EXPECT_FALSE(gun(0).is_playing());
  EXPECT_FALSE(gun(1).is_playing());
  EXPECT_FALSE(at("PlayerPlane/GunL").get_component<engine::AudioSource>()->is_playing());
  EXPECT_TRUE(robot.get_component<ThirdPersonUserControl>()->enabled());
  EXPECT_TRUE(robot.get_component<ThirdPersonCharacter>()->enabled());
  EXPECT_TRUE(robot.get_component<PlayerController>()->enabled());
  EXPECT_TRUE(robot.get_component<engine::Animator>()->enabled());
  EXPECT_FALSE(active("Canvas/AirControls"));
  EXPECT_TRUE(active("Canvas/RobotControls"));
  EXPECT_FALSE(active("Canvas/RobotControls/CrossHair"));
  EXPECT_TRUE(rb().use_gravity());
  EXPECT_TRUE(rb().interpolate());
  auto* capsule = robot.get_component<engine::CapsuleCollider>();
  EXPECT_EQ(capsule->direction(), 1);
  EXPECT_FLOAT_EQ(capsule->height(), 1.6f);
  EXPECT_EQ(capsule->center(), Vec3(0, -0.24f, 0));
  EXPECT_FALSE(at("PlaneCamera").get_component<CameraSmoothFollow>()->enabled());
  EXPECT_TRUE(at("PlaneCamera").get_component<engine::SmoothFollow>()->enabled());
  EXPECT_NEAR(euler().x, 0, 0.01f);
  EXPECT_NEAR(euler().y, 30, 0.01f);
  EXPECT_NEAR(euler().z, 0, 0.01f);
  EXPECT_TRUE(rb().freeze_rotation_x() && rb().freeze_rotation_y() && rb().freeze_rotation_z());

  // The robot walks from the soldier's stick and fires.
  input().set_axis("Vertical", 0);
  seconds(1.5);  // lands on the airfield
  const Vec3 stood = robot.transform().position();
  input().set_axis("Vertical1", 1);
  seconds(2);
  input().set_axis("Vertical1", 0);
  EXPECT_GT(glm::distance(robot.transform().position(), stood), 1.0f);
  EXPECT_LT(engine::angle_between(robot.transform().up(), engine::kUp), 1.0f);  // on its feet
  const double pressed = engine::Time::time();
  input().press("FireBullets");
  int most = 0;
  for (int i = 0; i < 25; ++i) {
    frame();
    most = std::max(most, count("PlayerBullet"));
  }
  input().release("FireBullets");
  EXPECT_GT(field(*robot.get_component<PlayerController>(), "nextFireTime").get<double>(), pressed);
  EXPECT_GT(most, 0);
}

TEST_F(PlaneTest, ARobotLeftBehindStandsStillUntilTakenAgain) {
  fly(0, 5);
  at("Canvas/AirControls/Throttle").get_component<engine::Slider>()->set_value(0.5f);
  seconds(2.1);
  click("Canvas/AirControls/Robot");
  seconds(1.3);
  seconds(1.5);  // lands on the airfield
  GameObject& robot = at("PlayerPlane");
  auto& robot_gun = *robot.get_component<PlayerController>();
  ui().ExitVehicle();
  EXPECT_FALSE(active("Canvas/RobotControls"));
  EXPECT_FALSE(robot.get_component<ThirdPersonUserControl>()->enabled());
  EXPECT_FALSE(robot.get_component<ThirdPersonCharacter>()->enabled());
  EXPECT_FALSE(robot_gun.enabled());

  // The soldier, well away from it, walks and fires; the robot shares his
  // stick and fire button but stays put, facing where it faced, and holds
  // its fire.
  seconds(1.5);
  at("Player").transform().set_position(robot.transform().position() + Vec3(-40, 0, 0));
  const Vec3 stood = robot.transform().position();
  const Vec3 facing = robot.transform().euler_angles();
  const auto fired = field(robot_gun, "nextFireTime");
  const Vec3 soldier = at("Player").transform().position();
  input().set_axis("Vertical1", 1);
  input().set_axis("Horizontal1", 1);
  input().press("FireBullets");
  seconds(2);
  ASSERT_EQ(gm().active_Player.get(), &at("Player"));
  EXPECT_GT(glm::distance(at("Player").transform().position(), soldier), 2.0f);
  EXPECT_LT(glm::distance(robot.transform().position(), stood), 0.01f);
  EXPECT_LT(glm::distance(robot.transform().euler_angles(), facing), 0.01f);
  EXPECT_EQ(field(robot_gun, "nextFireTime"), fired);
  input().release("FireBullets");
  input().set_axis("Horizontal1", 0);
  input().set_axis("Vertical1", 0);

  // Back in, it is the robot again, on its own panel.
  ui().ActivateControl(2);
  EXPECT_TRUE(active("Canvas/RobotControls"));
  EXPECT_FALSE(active("Canvas/AirControls"));
  EXPECT_TRUE(robot_gun.enabled());
  input().set_axis("Vertical1", 1);
  seconds(2);
  input().set_axis("Vertical1", 0);
  EXPECT_GT(glm::distance(robot.transform().position(), stood), 1.0f);
}

}  // namespace
}  // namespace game_testing
