// The bound of a level on the test level: a small area around the soldier's
// start, the warning while he is outside, the put-back after the time-out
// (just inside the edge, facing the middle) and at once far past it or
// below the floor; a plane put back keeps its speed along its new heading.

#include <gtest/gtest.h>

#include <cmath>

#include "game/mission/WorldBounds.h"
#include "platform/physics/rigid_body.h"
#include "tests/game/support/level_fixture.h"

namespace game_testing {
namespace {

using engine::Vec3;

class WorldBoundsTest : public LevelTest {
 protected:
  void start_bounded() {
    start({{"CurrentLevel", 3}});
    // Around the soldier's start, at ground height.
    c_ = at("Player").transform().position();
    c_.y = 0;
    bounds_ = gm().game_object().add_component<WorldBounds>();
    bounds_->center = c_;
    bounds_->size = Vec3(100, 50, 100);
    bounds_->hardMargin = 20;
    bounds_->floor = -2;
    bounds_->turnBackTime = 3;
    bounds_->inset = 10;
    GameObject& warning = engine().create_object("Warning");
    warning.set_active(false);
    bounds_->warning = warning;
    frame();
    ASSERT_EQ(field(*bounds_, "putBacks"), 0);
  }
  bool warned() { return at("Warning").active_self(); }
  float yaw_of(GameObject& o) { return o.transform().euler_angles().y; }
  WorldBounds* bounds_ = nullptr;
  Vec3 c_{0};
};

TEST_F(WorldBoundsTest, OutsideTheAreaHeIsWarnedAndPutBackAfterTheTimeOut) {
  start_bounded();
  GameObject& soldier = at("Player");
  soldier.transform().set_position(c_ + Vec3(55, 0, 20));  // 5 m past the east edge
  frame();
  EXPECT_TRUE(warned());
  seconds(2.9);
  EXPECT_TRUE(warned());
  EXPECT_NEAR(soldier.transform().position().x, 55, 0.5f);
  seconds(0.2);
  EXPECT_FALSE(warned());
  const Vec3 back = soldier.transform().position() - c_;
  EXPECT_NEAR(back.x, 40, 0.5f);  // 10 m inside the edge he crossed
  EXPECT_NEAR(back.z, 20, 0.5f);
  // Facing the middle of the area (west, a little south).
  const float expected = std::fmod(std::atan2(-back.x, -back.z) * 180 / 3.14159265f + 360, 360.0f);
  EXPECT_NEAR(yaw_of(soldier), expected, 1.0f);
  EXPECT_EQ(field(*bounds_, "putBacks"), 1);

  // Back inside in time: no put-back, and the count starts again.
  soldier.transform().set_position(c_ + Vec3(-55, 0, 0));
  seconds(2);
  soldier.transform().set_position(c_ + Vec3(-30, 0, 0));
  seconds(0.1);
  EXPECT_FALSE(warned());
  soldier.transform().set_position(c_ + Vec3(-55, 0, 0));
  seconds(2);
  EXPECT_TRUE(warned());
  EXPECT_EQ(field(*bounds_, "putBacks"), 1);
}

TEST_F(WorldBoundsTest, FarPastTheEdgeOrBelowTheFloorHeIsPutBackAtOnce) {
  start_bounded();
  GameObject& soldier = at("Player");
  struct Case {
    const char* where;
    Vec3 at;
    Vec3 back;
  };
  for (const Case& c :
       {Case{"north", {0, 0, 75}, {0, 0, 40}}, Case{"south-west", {-90, 0, -90}, {-40, 0, -40}},
        Case{"below", {5, -10, 5}, {5, 1, 5}}}) {
    SCOPED_TRACE(c.where);
    soldier.transform().set_position(c_ + c.at);
    frame();
    const Vec3 p = soldier.transform().position() - c_;
    EXPECT_NEAR(p.x, c.back.x, 0.5f);
    EXPECT_NEAR(p.z, c.back.z, 0.5f);
    EXPECT_GE(p.y, c.back.y - 0.5f);
    EXPECT_FALSE(warned());
  }
}

TEST_F(WorldBoundsTest, APlaneFliesOnAtItsSpeedFacingTheMiddle) {
  start_bounded();
  ui().ActivateControl(2);
  frame();
  GameObject& plane = at("PlayerPlane");
  auto* rb = plane.get_component<engine::RigidBody>();
  ASSERT_FALSE(rb->is_kinematic());
  plane.transform().set_position(c_ + Vec3(0, 20, 80));  // far past the north edge
  rb->set_velocity({0, -3, 30});
  frame();
  EXPECT_NEAR(plane.transform().position().z - c_.z, 40, 1.0f);
  const Vec3 v = rb->velocity();
  EXPECT_LT(v.z, -20.0f);  // turned round, flying back in
  EXPECT_NEAR(std::hypot(v.x, v.z), 30, 3.0f);
}

}  // namespace
}  // namespace game_testing
