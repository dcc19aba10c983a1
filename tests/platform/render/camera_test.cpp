// Projection of world points to the screen and back, and the main camera.

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/ui/screen.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class CameraTest : public testing::EngineTest {
 protected:
  CameraTest() {
    GameObject& o = engine().create_object("Cam");
    o.transform().set_position(Vec3(2, 3, -10));
    o.transform().set_euler_angles(Vec3(10, 30, 0));
    cam = o.add_component<Camera>();
  }
  Camera* cam;
};

bool near(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  return glm::length(a - b) < eps;
}

TEST_F(CameraTest, ProjectionRoundTripsAtTwoScreenShapes) {
  for (Vec2 size : {Vec2(1280, 720), Vec2(600, 800)}) {
    engine().service<Screen>().set_size(int(size.x), int(size.y));
    const Transform& t = cam->transform();
    // Straight ahead is the middle of the screen, at its distance.
    EXPECT_TRUE(
        near(cam->world_to_screen_point(t.position() + t.forward() * 7.0f), Vec3(size * 0.5f, 7)));
    // Up is up on the screen and right is right (origin bottom-left).
    const Vec3 up = cam->world_to_screen_point(t.position() + t.forward() * 7.0f + t.up());
    const Vec3 right = cam->world_to_screen_point(t.position() + t.forward() * 7.0f + t.right());
    EXPECT_GT(up.y, size.y * 0.5f);
    EXPECT_GT(right.x, size.x * 0.5f);
    // The top edge of the view is half the field of view above the axis.
    const Vec3 top_point =
        t.position() + t.forward() * 1.0f + t.up() * std::tan(glm::radians(30.0f));
    EXPECT_NEAR(cam->world_to_screen_point(top_point).y, size.y, 1e-2f);
    for (Vec3 w : {Vec3(0, 0, 0), Vec3(5, -1, 20), Vec3(-3, 8, 4)}) {
      const Vec3 s = cam->world_to_screen_point(w);
      ASSERT_GT(s.z, 0);
      EXPECT_TRUE(near(cam->screen_to_world_point(s), w));
      // The ray through the point's screen position passes through it.
      const Ray r = cam->screen_point_to_ray(Vec2(s.x, s.y));
      const Vec3 to = w - r.origin;
      EXPECT_NEAR(glm::length(glm::cross(r.direction, to)), 0, 1e-3f);
      EXPECT_GT(glm::dot(r.direction, to), 0);
    }
  }
  // Behind the camera the depth is negative.
  EXPECT_LT(cam->world_to_screen_point(cam->transform().position() - cam->transform().forward()).z,
            0);
}

TEST_F(CameraTest, MainCameraIsTheLiveOneTaggedMainCameraElseTheFirstLive) {
  EXPECT_EQ(Camera::main(), cam);
  GameObject& tagged = engine().create_object("Main");
  tagged.set_tag("MainCamera");
  auto* main = tagged.add_component<Camera>();
  EXPECT_EQ(Camera::main(), main);
  tagged.set_active(false);
  EXPECT_EQ(Camera::main(), cam);
  cam->set_enabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // Changes after the last ask show in the next one.
  tagged.set_active(true);
  EXPECT_EQ(Camera::main(), main);
  cam->set_enabled(true);
  GameObject& late = engine().create_object("Late");
  auto* late_cam = late.add_component<Camera>();
  EXPECT_EQ(Camera::main(), main);
  late.set_tag("MainCamera");
  tagged.set_tag("Untagged");
  EXPECT_EQ(Camera::main(), late_cam);
  engine().destroy(late);
  EXPECT_EQ(Camera::main(), cam);
  engine().step(0.02f);
  EXPECT_EQ(Camera::main(), cam);
}

}  // namespace
}  // namespace engine
