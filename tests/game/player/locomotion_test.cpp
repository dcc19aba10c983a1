// Walking by the animation's root motion: speeds from the locomotion model,
// the stick in camera and world directions, the released stick, the slowed
// walk while aiming and the blocked stick after a vehicle exit.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/support/soldier_fixture.h"

namespace game_testing {
namespace {

using engine::Vec3;

class LocomotionTest : public SoldierTest {};

TEST_F(LocomotionTest, WalksAndRunsAtTheLocomotionModelsSpeedsWithRotationFrozen) {
  struct Case {
    float stick, speed;
  };
  // The model's walkSpeed 1 and runSpeed 5: "Forward" x lerp(1, 5, Forward).
  for (const Case& c : {Case{0.5f, 1.5f}, Case{1.0f, 5.0f}}) {
    SCOPED_TRACE(c.stick);
    start();
    EXPECT_TRUE(body().freeze_rotation_x() && body().freeze_rotation_y() &&
                body().freeze_rotation_z());
    stick(0, c.stick);
    EXPECT_NEAR(walked_speed(), c.speed, 0.05f);
    EXPECT_NEAR(animator().get_float("Forward"), c.stick, 1e-3f);
    EXPECT_FLOAT_EQ(animator().speed(), 1);
    // Straight ahead, upright.
    EXPECT_NEAR(position().x, 0, 1e-3f);
    EXPECT_NEAR(soldier().transform().euler_angles().y, 0, 1e-3f);
  }
}

TEST_F(LocomotionTest, TheStickIsTakenInTheCamerasViewOrInWorldDirectionsWithoutOne) {
  struct Case {
    bool camera;
    Vec3 heading;
  };
  for (const Case& c : {Case{true, Vec3(1, 0, 0)}, Case{false, Vec3(0, 0, 1)}}) {
    SCOPED_TRACE(c.camera);
    start();
    GameObject& cam = at("Main Camera");
    cam.get_component<engine::SmoothFollow>()->set_enabled(false);
    cam.transform().set_euler_angles(Vec3(20, 90, 0));  // looking along +x, tilted down
    if (!c.camera) tpu().m_Cam = nullptr;
    stick(0, 1);
    seconds(2);
    const Vec3 walked = glm::normalize(position() * Vec3(1, 0, 1));
    EXPECT_NEAR(glm::dot(walked, c.heading), 1, 0.05f);
    if (c.camera) {
      const engine::Json flat = field(tpu(), "m_CamForward");  // flattened, unit length
      EXPECT_NEAR(flat[0].get<float>(), 1, 1e-4f);
      EXPECT_NEAR(flat[1].get<float>(), 0, 1e-6f);
    }
  }
}

TEST_F(LocomotionTest, ADiagonalMoveIsNormalisedBeforeTurnAndForwardAreTaken) {
  start();
  frame();
  const float yaw_before = soldier().transform().euler_angles().y;
  tpc().Move(Vec3(1, 0, 1), false, false);
  EXPECT_NEAR(tpc().forward_amount(), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(tpc().turn_amount(), std::atan(1.0f), 1e-5f);
  // Turned by Turn x lerp(180, 360, Forward) x the step, in degrees.
  const float expected = std::atan(1.0f) * (180 + 180 * std::sqrt(0.5f)) * 0.02f;
  EXPECT_NEAR(soldier().transform().euler_angles().y - yaw_before, expected, 1e-3f);
}

TEST_F(LocomotionTest, ReleasingTheStickDampsTheWalkToAStop) {
  start();
  stick(0.3f, 1);
  seconds(1);
  ASSERT_GT(glm::length(body().velocity()), 3);
  stick(0, 0);
  seconds(1);
  EXPECT_NEAR(animator().get_float("Forward"), 0, 1e-3f);
  EXPECT_NEAR(animator().get_float("Turn"), 0, 1e-3f);
  EXPECT_FLOAT_EQ(animator().speed(), 1);
  EXPECT_NEAR(glm::length(body().velocity() * Vec3(1, 0, 1)), 0, 0.02f);
  const Vec3 stopped = position();
  seconds(0.5);
  EXPECT_NEAR(glm::length(position() - stopped), 0, 0.01f);
}

TEST_F(LocomotionTest, AimingSlowsTheWalkAndLeavingRestoresIt) {
  start();
  pc().ActivateWeapon(0);
  ASSERT_TRUE(pc().shooting_mode());
  EXPECT_FLOAT_EQ(tpc().m_MoveSpeedMultiplier, 0.75f);
  EXPECT_FLOAT_EQ(tpc().m_AnimSpeedMultiplier, 0.8f);
  stick(0, 1);
  // Both scales slow the root motion: 5 x 0.8 (playback) x 0.75.
  EXPECT_NEAR(walked_speed(), 3.0f, 0.05f);
  EXPECT_FLOAT_EQ(animator().speed(), 0.8f);
  pc().GroundShootingMode();
  EXPECT_FLOAT_EQ(tpc().m_MoveSpeedMultiplier, 1);
  EXPECT_FLOAT_EQ(tpc().m_AnimSpeedMultiplier, 1);
  EXPECT_NEAR(walked_speed(), 5.0f, 0.05f);
}

TEST_F(LocomotionTest, TheBlockedStickDriftsOnSeventyPercentOfTheLastMotionForOneSecond) {
  struct Case {
    float vertical;  // axis "Vertical" while blocked
    float along;     // speed along the last walking direction
  };
  for (const Case& c : {Case{0, -3.5f}, Case{1, 3.5f}}) {
    SCOPED_TRACE(c.vertical);
    start();
    stick(0, 1);
    seconds(1);
    tpu().Reset();  // as leaving a vehicle does
    stick(0, -1);   // ignored while blocked
    input().set_axis("Vertical", c.vertical);
    EXPECT_FALSE(tpu().takeHorizontalInput);
    EXPECT_TRUE(tpu().is_invoking("Restore"));
    frames(5);
    EXPECT_NEAR(body().velocity().z, c.along, 0.05f);
    EXPECT_NEAR(animator().get_float("Forward"), 1, 1e-3f);  // kept, not damped
    // A disabled control still gets its stick back on time.
    tpu().set_enabled(false);
    seconds(1);
    EXPECT_TRUE(tpu().takeHorizontalInput);
  }
}

}  // namespace
}  // namespace game_testing
