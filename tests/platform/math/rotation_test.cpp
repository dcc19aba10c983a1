// The one Euler convention of the game, and the transform built on it.

#include "platform/math/rotation.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Pins the signs and order of the Euler angles with axis vectors, then checks that transforms in a
// parent and child tree follow the same convention. The rotation tests are pure math, while the
// transform tests build objects in the fixture's engine. Vectors are compared component by
// component with a tolerance that absorbs rounding.
void expect_near(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Rotation, AxesAndSigns) {
  // Positive yaw turns forward towards right; positive pitch tilts it down;
  // positive roll lifts right up.
  expect_near(quat_from_euler({0, 90, 0}) * kForward, kRight);
  expect_near(quat_from_euler({90, 0, 0}) * kForward, -kUp);
  expect_near(quat_from_euler({0, 0, 90}) * kRight, kUp);
}

TEST(Rotation, RollThenPitchThenYaw) {
  const Vec3 e{20, 30, 40};
  // The rightmost factor acts first: roll, then pitch, then yaw.
  const Quat expected = angle_axis(e.y, kUp) * angle_axis(e.x, kRight) * angle_axis(e.z, kForward);
  const Quat q = quat_from_euler(e);
  // q and -q are the same rotation, so only the size of the dot product counts.
  EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.0f, 1e-6f);
}

struct EulerCase {
  Vec3 in;
  Vec3 out;
};

TEST(Rotation, ReadsBackInZeroTo360) {
  const EulerCase cases[] = {
      {{-10, 0, 0}, {350, 0, 0}},  // a small upward tilt reads as 350
      {{0, -90, 0}, {0, 270, 0}}, {{10, 45, -5}, {10, 45, 355}},
      {{0, 360, 0}, {0, 0, 0}},   {{30, 200, 10}, {30, 200, 10}},
  };
  for (const EulerCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.in.x, c.in.y, c.in.z}));
    Vec3 got = euler_from_quat(quat_from_euler(c.in));
    // Rounding can turn an angle of 0 into one just under 360; fold it back so that it compares as
    // 0.
    for (int i = 0; i < 3; ++i)
      if (got[i] > 359.99f) got[i] -= 360.0f;
    expect_near(got, c.out, 2e-3f);
  }
}

TEST(Rotation, AngleHelpers) {
  EXPECT_FLOAT_EQ(delta_angle(350, 10), 20);
  EXPECT_FLOAT_EQ(delta_angle(10, 350), -20);
  EXPECT_FLOAT_EQ(lerp_angle(350, 10, 0.5f), 360);  // along the shorter arc
  EXPECT_FLOAT_EQ(wrap_degrees(-90), 270);
  expect_near(look_rotation({1, 0, 0}) * kForward, {1, 0, 0});
  expect_near(look_rotation({0, 1, 0}) * kForward, {0, 1, 0});  // straight up still works
}

class TransformTest : public testing::EngineTest {};

TEST_F(TransformTest, WorldAndLocalThroughAParent) {
  GameObject& parent = engine().create_object("Parent");
  parent.transform().set_position({10, 0, 0});
  parent.transform().set_euler_angles({0, 90, 0});
  parent.transform().set_local_scale({2, 2, 2});
  GameObject& child = engine().create_object("Child", &parent);
  child.transform().set_local_position({0, 0, 1});
  // The local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by 10 to x = 12.
  expect_near(child.transform().position(), {12, 0, 0});
  expect_near(child.transform().forward(), kRight);
  expect_near(parent.transform().inverse_transform_point({12, 0, 0}), {0, 0, 1});
  // A direction takes the parent's rotation but not its scale: the result has length 1, not 2.
  expect_near(parent.transform().transform_direction(kForward), kRight);
  child.transform().set_position({10, 4, 0});
  // The world offset (0, 4, 0) is left alone by the yaw and halved by the parent's scale.
  expect_near(child.transform().local_position(), {0, 2, 0});
  // Reparenting keeps the world pose.
  child.set_parent(nullptr);
  expect_near(child.transform().position(), {10, 4, 0});
  expect_near(child.transform().forward(), kRight);
}

TEST_F(TransformTest, LookAtWithUp) {
  GameObject& o = engine().create_object("Eye");
  o.transform().look_at({0, 0, -5});
  expect_near(o.transform().forward(), {0, 0, -1});
  expect_near(o.transform().up(), kUp);
  expect_near(o.transform().euler_angles(), {0, 180, 0});
}

}  // namespace
}  // namespace engine
