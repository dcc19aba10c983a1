// The shipped robot's weapons reach what stands straight ahead of it, near
// and far: its bursts bring down a ground soldier, its shells a sentry and a
// target car. (The plane's side guns, aimed by the flight controller only,
// would go on pointing at the ground in front of a parked plane.)

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "game/mission/GameManager.h"
#include "game/ui/UIManager1.h"
#include "game/vehicles/CarDamage.h"
#include "game/vehicles/PlaneController.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/prefab.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/math/rotation.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec3;

class ShippedRobot : public ::testing::Test {
 protected:
  ShippedRobot() { engine::Log::set_echo(false); }
  ~ShippedRobot() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }

  // The robot standing on the level 9 road, facing +z, with nothing around.
  GameObject& robot() {
    engine_ = std::make_unique<engine::Engine>(
        engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
    engine_->settings().set("CurrentLevel", 8);
    engine_->settings().save();
    EXPECT_EQ(engine_->load_scene_now("GamePlay"), "");
    engine_->step(0.02f);
    GameObject& plane = *engine_->find_by_path("PlayerPlane");
    plane.transform().set_position({0, 0.6f, 812});
    GameManager::instance.get()->UIRef.get()->ActivateControl(2);
    auto* pc = plane.get_component<PlaneController>();
    pc->RobotTransform();
    engine_->run_seconds(3, 0.02f);  // transformed and standing
    EXPECT_TRUE(pc->IsRobot());
    GameManager::instance.get()->playerHealth = 1e6f;  // the weapons are under test, not the armour
    return plane;
  }
  // An enemy from the shipped templates, `ahead` units in front of the robot,
  // facing it and fighting it.
  GameObject& enemy(const std::string& kind, GameObject& robot, float ahead) {
    Vec3 at = robot.transform().position() + robot.transform().forward() * ahead;
    at.y = 0;
    GameObject* o = engine_->instantiate(engine::load_prefab(*engine_, kind), at,
                                         engine::look_rotation(-robot.transform().forward()));
    if (auto* soldier = o->get_component<EnemyFireGrounded>()) soldier->player = robot;
    if (auto* sentry = o->get_component<EnemyShooting>()) sentry->player = robot;
    return *o;
  }
  engine::VirtualInput& input() { return engine_->service<engine::VirtualInput>(); }

  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ShippedRobot, BurstsBringDownASoldierStraightAhead) {
  GameObject& r = robot();
  for (float ahead : {6.0f, 18.0f, 32.0f}) {
    engine::Ref<EnemyFireGrounded> soldier =
        enemy("GroundSoldier", r, ahead).get_component<EnemyFireGrounded>();
    for (int i = 0; i < 2; ++i) {
      input().press("FireMissile");
      engine_->step(0.02f);
      input().release("FireMissile");
      engine_->run_seconds(1.2, 0.02f);
    }
    ASSERT_TRUE(soldier);  // removed only 5 s after its death
    EXPECT_LE(soldier->enemyHealth, 0) << ahead << " m ahead";
    engine_->run_seconds(6, 0.02f);  // gone before the next one
  }
}

TEST_F(ShippedRobot, ShellsBringDownASentryAndACarStraightAhead) {
  GameObject& r = robot();
  struct Case {
    const char* kind;
    float ahead;
  };
  for (const Case& c : {Case{"StationaryShooter", 10}, Case{"StationaryShooter", 45},
                        Case{"TargetCar", 10}, Case{"TargetCar", 45}}) {
    GameObject& target = enemy(c.kind, r, c.ahead);
    // Handles: a target killed early may be removed before it is looked at.
    engine::Ref<EnemyShooting> sentry = target.get_component<EnemyShooting>();
    engine::Ref<CarDamage> car = target.get_component<CarDamage>();
    input().press("FireBullets");
    engine_->run_seconds(3, 0.02f);
    input().release("FireBullets");
    if (sentry) {
      EXPECT_LE(sentry->enemyHealth, 0) << c.ahead;
    } else if (car) {
      EXPECT_LE(car->health, 0) << c.ahead;
    } else {
      SUCCEED() << c.kind << " destroyed and removed";
    }
    engine_->run_seconds(4, 0.02f);
  }
}

}  // namespace
