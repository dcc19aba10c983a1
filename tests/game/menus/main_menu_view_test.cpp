// The shipped main menu at every phone shape: its soldier stands in view
// beside the buttons, never behind them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// One engine loads the menu once and is then resized through five screen shapes. At each shape,
// six points of the soldier's outline, given as offsets from his feet, are projected to the
// screen. Each point must land on the screen and outside the rectangle of every active button.
TEST(ShippedMainMenu, TheSoldierStandsInViewClearOfTheButtons) {
  engine::Log::set_echo(false);
  engine::testing::TempDir dir;
  engine::Engine game(
      engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir.path()});
  ASSERT_EQ(game.load_scene_now("MainMenu"), "");
  const struct {
    int w, h;
  } shapes[] = {{2400, 1080}, {2340, 1080}, {1600, 720}, {1280, 720}, {1024, 768}};
  for (const auto& shape : shapes) {
    const std::string at = std::to_string(shape.w) + "x" + std::to_string(shape.h);
    game.service<engine::Screen>().set_size(shape.w, shape.h);
    // The frames run after the resize and before anything is measured, so the camera and the
    // button rectangles are read for the new shape.
    game.run_frames(2, 0.02f);
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vec3 feet = game.find("Soldier")->transform().position();
    // His outline: both shoulders and hips, head and feet.
    for (const Vec3 part : {Vec3(0, 1.8f, 0), Vec3(0.35f, 1.4f, 0), Vec3(-0.35f, 1.4f, 0),
                            Vec3(0.3f, 0.9f, 0), Vec3(-0.3f, 0.9f, 0), Vec3(0, 0.05f, 0)}) {
      // The depth in z has to be checked along with x and y, because a point behind the camera can
      // still project to coordinates within the screen.
      const Vec3 s = camera->world_to_screen_point(feet + part);
      EXPECT_TRUE(s.z > 0 && s.x >= 0 && s.x <= shape.w && s.y >= 0 && s.y <= shape.h)
          << at << ": part of him is off the screen";
      for (const engine::Button* b : game.find_objects_of_type<engine::Button>()) {
        const auto* rect = b->game_object().get_component<engine::RectTransform>();
        // A button that is inactive, itself or through a parent, is not drawn and so cannot hide
        // him.
        if (!rect || !b->game_object().active_in_hierarchy()) continue;
        EXPECT_FALSE(rect->screen_rect().contains(Vec2(s.x, s.y)))
            << at << ": behind " << b->game_object().path();
      }
    }
  }
  engine::Log::set_echo(true);
}

}  // namespace
