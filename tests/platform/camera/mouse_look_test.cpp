// The mouse-look camera: turns from the look axes and from drags, clamps the
// tilt, turns the body when it has one, and rests while disabled.

#include <gtest/gtest.h>

#include "platform/camera/mouse_look.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/settings_panel.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class MouseLookTest : public testing::EngineTest {
 protected:
  MouseLookTest() {
    GameObject& o = engine().create_object("Cam");
    look = o.add_component<MouseLook>();
    frames(1);
  }
  VirtualInput& input() { return engine().service<VirtualInput>(); }
  Vec3 angles() { return look->transform().local_euler_angles(); }
  MouseLook* look;
};

TEST_F(MouseLookTest, MouseMovementTurnsAndTiltsWithinTheClamp) {
  input().add_axis_delta("Mouse X", 2);  // 2 units x 15 degrees
  input().add_axis_delta("Mouse Y", 1);  // moving up tilts up
  frames(1);
  EXPECT_NEAR(angles().y, 30, 1e-3f);
  EXPECT_NEAR(angles().x, 345, 1e-3f);
  input().add_axis_delta("Mouse Y", 10);
  frames(1);
  EXPECT_NEAR(angles().x, 300, 1e-3f);  // -60 is the highest tilt
  frames(3);                            // no movement: left where it is
  EXPECT_NEAR(angles().y, 30, 1e-3f);
  look->set_enabled(false);
  input().add_axis_delta("Mouse X", 2);
  frames(1);
  EXPECT_NEAR(angles().y, 30, 1e-3f);
}

TEST_F(MouseLookTest, BodyTakesTheYawAndDragsTurnToo) {
  GameObject& body = engine().create_object("Body");
  look->character_body = Ref<GameObject>(body);
  PointerEvent e;
  e.delta = Vec2(50, -25);  // 0.2 degrees per pixel
  look->on_drag(e);
  frames(1);
  EXPECT_NEAR(body.transform().euler_angles().y, 10, 1e-3f);
  EXPECT_NEAR(angles().y, 0, 1e-3f);
  EXPECT_NEAR(angles().x, 5, 1e-3f);
}

TEST_F(MouseLookTest, FollowsThePlayersAimSensitivityAndInvertedAim) {
  engine().settings().set(SettingsPanel::kAimSensitivity, 50);
  engine().settings().set(SettingsPanel::kInvertAim, 1);
  input().add_axis_delta("Mouse X", 2);  // 2 units x 15 degrees, halved
  input().add_axis_delta("Mouse Y", 1);  // inverted: moving up tilts down
  frames(1);
  EXPECT_NEAR(angles().y, 15, 1e-3f);
  EXPECT_NEAR(angles().x, 7.5f, 1e-3f);
}

TEST_F(MouseLookTest, SmoothingEasesInButTurnsAsFarInAll) {
  look->smoothing = true;
  input().add_axis_delta("Mouse X", 2);
  frames(1);
  const float first = angles().y;
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 30);
  frames(60);
  EXPECT_NEAR(angles().y, 30, 1e-2f);
}

}  // namespace
}  // namespace engine
