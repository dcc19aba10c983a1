// The ready-made follow camera closing on its target.

#include "platform/camera/smooth_follow.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class SmoothFollowTest : public testing::EngineTest {
 protected:
  SmoothFollowTest() {
    target_ = &engine().create_object("Robot");
    camera_ = &engine().create_object("Main Camera");
    follow_ = camera_->add_component<SmoothFollow>();
    follow_->target = Ref<GameObject>(target_);
    follow_->distance = 6;
    follow_->height = 3;
  }
  Vec3 cam() const { return camera_->transform().position(); }
  // Angle between where the camera looks and where the target is.
  float aim_error() const {
    return angle_between(camera_->transform().forward(), target_->transform().position() - cam());
  }
  GameObject* target_;
  GameObject* camera_;
  SmoothFollow* follow_;
};

TEST_F(SmoothFollowTest, ConvergesBehindTheTargetAtDistanceAndHeightLookingAtIt) {
  target_->transform().set_position(Vec3(10, 1, 0));
  target_->transform().set_euler_angles(Vec3(0, 90, 0));  // facing +X
  camera_->transform().set_position(Vec3(-30, 20, 40));
  frames(1);
  EXPECT_LT(aim_error(),
            0.05f);  // degrees; float acos near 1  // looks at the target from the first frame
  frames(300);
  EXPECT_NEAR(cam().x, 4, 1e-2);
  EXPECT_NEAR(cam().y, 4, 1e-2);
  EXPECT_NEAR(cam().z, 0, 1e-2);
  EXPECT_LT(aim_error(), 0.05f);  // degrees; float acos near 1
}

TEST_F(SmoothFollowTest, FollowsAMovingTargetAndSwingsWithDamping) {
  camera_->transform().set_position(Vec3(0, 3, -6));
  follow_->rotation_damping = 3;
  for (int i = 0; i < 100; ++i) {
    target_->transform().translate(Vec3(0, 0, 0.1f));
    frames(1);
    // Always `distance` away on the ground plane, looking at the target.
    const Vec3 d = target_->transform().position() - cam();
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), 6, 1e-3);
    EXPECT_LT(aim_error(), 0.05f);  // degrees; float acos near 1
  }
  EXPECT_NEAR(cam().z, 10 - 6, 1e-3);

  // A sudden turn of the target is followed gradually, not at once.
  target_->transform().set_euler_angles(Vec3(0, 90, 0));
  frames(1);
  const float swung = camera_->transform().euler_angles().y;
  EXPECT_GT(swung, 1);
  EXPECT_LT(swung, 10);
  frames(200);
  EXPECT_NEAR(camera_->transform().euler_angles().y, 90, 0.1);
}

TEST_F(SmoothFollowTest, DoesNothingWithoutATargetOrWhileDisabled) {
  camera_->transform().set_position(Vec3(1, 2, 3));
  follow_->target.reset();
  frames(5);
  EXPECT_EQ(cam(), Vec3(1, 2, 3));
  follow_->target = Ref<GameObject>(target_);
  follow_->set_enabled(false);
  frames(5);
  EXPECT_EQ(cam(), Vec3(1, 2, 3));
}

TEST_F(SmoothFollowTest, SceneFieldsAndTargetByPath) {
  write_scene("S", R"({"objects": [
    {"name": "Plane", "position": [0, 0, 5]},
    {"name": "Cam", "components": [{"type": "SmoothFollow", "target": "Plane", "distance": 4,
      "height": 2, "rotation_damping": 1.5, "height_damping": 0.5}]}]})");
  ASSERT_EQ(engine().load_scene_now("S"), "");
  auto* f = engine().find("Cam")->get_component<SmoothFollow>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->target.get(), engine().find("Plane"));
  EXPECT_FLOAT_EQ(f->distance, 4);
  EXPECT_FLOAT_EQ(f->height, 2);
  EXPECT_FLOAT_EQ(f->rotation_damping, 1.5f);
  EXPECT_FLOAT_EQ(f->height_damping, 0.5f);
}

}  // namespace
}  // namespace engine
