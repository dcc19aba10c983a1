// Where to go, on the shipped first level: the objective's line with its
// distance, a marker over it while it is in view and an arrow at the edge
// when the player turns away, and a toast for each objective reached and
// each purchase.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/mission/GameManager.h"
#include "game/mission/Timer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;

class ShippedObjectiveFeedback : public ::testing::Test {
 protected:
  ShippedObjectiveFeedback() { engine::Log::set_echo(false); }
  ~ShippedObjectiveFeedback() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }
  template <class F>
  bool until(F done, double seconds) {
    for (int i = 0; i < seconds / 0.02; ++i) {
      if (done()) return true;
      engine_->step(0.02f);
    }
    return done();
  }
  bool active(const char* path) { return engine_->find_by_path(path)->active_in_hierarchy(); }
  std::string text(const char* path) {
    return engine_->find_by_path(path)->get_component<engine::Text>()->text;
  }
  int metres() {  // the distance at the end of the objective line
    const std::string line = text("Canvas/HUD/ObjectiveText");
    const auto dot = line.rfind("· ");
    return dot == std::string::npos ? -1 : std::stoi(line.substr(dot + 3));
  }
  engine::Rect rect(const char* path) {
    return engine_->find_by_path(path)->get_component<engine::RectTransform>()->screen_rect();
  }

  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ShippedObjectiveFeedback, TheWayToEachObjectiveShowsAndEachStepIsToasted) {
  engine_ = std::make_unique<engine::Engine>(
      engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
  engine_->settings().set("Cash", 40000);
  engine_->settings().save();
  ASSERT_EQ(engine_->load_scene_now("GamePlay"), "");
  engine_->run_frames(2, 0.02f);
  ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/StoryDialog/StoryOK"), "");
  engine_->run_frames(3, 0.02f);
  ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/MissionDialog/MissionOK"), "");
  GameManager& gm = *GameManager::instance.get();
  ASSERT_TRUE(until([&] { return !gm.TimerRef->stop; }, 12));

  // The rally point lies ahead up the road: its line, its marker in view.
  EXPECT_EQ(text("Canvas/HUD/ObjectiveText").rfind("到达集合点，拿起钥匙 · ", 0), 0u)
      << text("Canvas/HUD/ObjectiveText");
  const int far = metres();
  EXPECT_GT(far, 2);
  EXPECT_TRUE(active("Canvas/HUD/ObjectiveMarker"));
  EXPECT_FALSE(active("Canvas/HUD/EdgeArrow"));
  EXPECT_EQ(text("Canvas/HUD/ObjectiveMarker/Distance"), std::to_string(far) + " m");
  // Far up the road it lies on the horizon, under the countdown: the marker
  // and its distance keep clear of the top line's readings.
  for (const char* top : {"Canvas/HUD/TimeText", "Canvas/HUD/TimeBar", "Canvas/HUD/ObjectiveText"})
    for (const char* mark : {"Canvas/HUD/ObjectiveMarker", "Canvas/HUD/ObjectiveMarker/Distance"})
      EXPECT_TRUE(rect(mark).min.y >= rect(top).max().y || rect(mark).max().y <= rect(top).min.y)
          << mark << " over " << top;

  // Walking there counts down and, once there, says so.
  engine::VirtualInput& input = engine_->service<engine::VirtualInput>();
  input.set_axis("Vertical1", 1);
  engine_->run_seconds(1, 0.02f);
  EXPECT_LT(metres(), far);
  ASSERT_TRUE(until([&] { return active("Canvas/ZoneDialog"); }, 30));
  ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/ZoneDialog/Close"), "");
  ASSERT_TRUE(until([&] { return gm.current_Objective == 1; }, 30));
  engine_->step(0.02f);
  input.set_axis("Vertical1", 0);
  EXPECT_TRUE(active("Canvas/HUD/Toast"));
  EXPECT_EQ(text("Canvas/HUD/Toast"), "完成：到达集合点，拿起钥匙");
  EXPECT_EQ(text("Canvas/HUD/ObjectiveText").rfind("领取冲锋枪 · ", 0), 0u)
      << text("Canvas/HUD/ObjectiveText");
  engine_->run_seconds(2.5, 0.02f);
  EXPECT_FALSE(active("Canvas/HUD/Toast")) << "a toast is short";

  // Turned round, the crate is behind: an arrow at the bottom edge instead.
  GameObject& soldier = *gm.player.get();
  soldier.transform().set_euler_angles(soldier.transform().euler_angles() +
                                       engine::Vec3(0, 180, 0));
  engine_->run_seconds(3, 0.02f);
  EXPECT_FALSE(active("Canvas/HUD/ObjectiveMarker"));
  ASSERT_TRUE(active("Canvas/HUD/EdgeArrow"));
  const engine::Rect arrow = rect("Canvas/HUD/EdgeArrow");
  const engine::Vec2 screen = engine_->service<engine::Screen>().size();
  EXPECT_GE(arrow.min.x, 0);
  EXPECT_LE(arrow.max().x, screen.x);
  EXPECT_LT(arrow.center().y, screen.y * 0.25f) << "behind reads as down";
  const float turned =
      engine_->find_by_path("Canvas/HUD/EdgeArrow")->transform().local_euler_angles().z;
  EXPECT_GT(std::abs(std::remainder(turned, 360.0f)), 135) << "and the arrow points down";

  // A purchase is toasted with what it cost.
  ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/HUD/UpgradeGun"), "");
  engine_->run_frames(2, 0.02f);
  EXPECT_EQ(text("Canvas/HUD/Toast"), "已购买 -$30000");
}

}  // namespace
