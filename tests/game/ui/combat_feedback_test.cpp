// The shipped level 4, the first fight, played as its play-through does:
// walk to the rally ring, take the submachine gun and hold fire at the two
// sentries ahead. On the way the HUD must say what is happening: the
// crosshair red over a sentry, the hit marker and a health bar the frame a
// shot lands, the red edges and the arrow when the sentries hit back, and
// the loss panel's cause.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/mission/GameManager.h"
#include "game/mission/Timer.h"
#include "game/ui/CrosshairTint.h"
#include "game/ui/DamageFeedback.h"
#include "game/ui/HitFeedback.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;

class ShippedCombatFeedback : public ::testing::Test {
 protected:
  ShippedCombatFeedback() { engine::Log::set_echo(false); }
  ~ShippedCombatFeedback() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }
  void start(int level) {
    engine_ = std::make_unique<engine::Engine>(
        engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
    engine_->settings().set("CurrentLevel", level);
    engine_->settings().save();
    ASSERT_EQ(engine_->load_scene_now("GamePlay"), "");
    engine_->run_frames(2, 0.02f);
    ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/MissionDialog/MissionOK"), "");
    ASSERT_TRUE(until([&] { return active("Canvas/PlayerControls/SelectGun"); }, 12));
  }
  // Frames of 0.02 s until `done`, at most `seconds` of them.
  template <class F>
  bool until(F done, double seconds) {
    for (int i = 0; i < seconds / 0.02; ++i) {
      if (done()) return true;
      engine_->step(0.02f);
    }
    return done();
  }
  bool active(const char* path) { return engine_->find_by_path(path)->active_in_hierarchy(); }
  template <class T>
  T& hud() {
    return *engine_->find_by_path("Canvas/HUD")->get_component<T>();
  }
  GameManager& gm() { return *GameManager::instance.get(); }

  // Up to the rally ring, then the submachine gun out, facing the camp.
  void walk_in_and_aim() {
    engine::VirtualInput& input = engine_->service<engine::VirtualInput>();
    input.set_axis("Vertical1", 1);
    ASSERT_TRUE(until([&] { return active("Canvas/ZoneDialog"); }, 30));
    ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/ZoneDialog/Close"), "");
    ASSERT_TRUE(until([&] { return gm().current_Objective == 1; }, 30));
    engine_->run_seconds(0.5, 0.02f);
    input.set_axis("Vertical1", 0);
    ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/PlayerControls/SelectGun"), "");
    engine_->step(0.02f);
    ASSERT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/PlayerControls/WeaponWheel/Slot0"), "");
    engine_->run_frames(2, 0.02f);
  }

  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ShippedCombatFeedback, TheFirstFightShowsHitsDamageAndTheCause) {
  start(3);
  walk_in_and_aim();
  ASSERT_TRUE(active("Canvas/PlayerControls/CrossHair"));
  CrosshairTint& tint = hud<CrosshairTint>();
  auto stroke = [&] {
    return engine_->find_by_path("Canvas/PlayerControls/CrossHair")
        ->get_component<engine::Image>()
        ->color;
  };
  // Closer in, within the sentries' reach, and a stride to the left of the
  // first: the crosshair beside him stays white.
  GameObject& soldier = *gm().player.get();
  soldier.transform().set_position(soldier.transform().position() + engine::Vec3(-4.0f, 0, 6));
  engine_->run_seconds(1.5, 0.02f);  // the aiming camera eases over to his shoulder
  EXPECT_FALSE(tint.on_enemy());
  EXPECT_EQ(stroke(), tint.normalColor);
  // A stride back to the right puts it over him.
  soldier.transform().set_position(soldier.transform().position() + engine::Vec3(4.0f, 0, 0));
  ASSERT_TRUE(until([&] { return tint.on_enemy(); }, 3));
  engine_->step(0.02f);
  EXPECT_EQ(stroke(), tint.enemyColor);

  // Fire held: the frame the first shot lands shows the marker and a bar.
  HitFeedback& hits = hud<HitFeedback>();
  ASSERT_EQ(engine::WidgetDriver::press(*engine_, "Canvas/PlayerControls/Fire"), "");
  ASSERT_TRUE(until([&] { return hits.hit_count() > 0; }, 5));
  EXPECT_TRUE(active("Canvas/HUD/HitMarker"));
  EXPECT_TRUE(active("Canvas/HUD/EnemyBar0"));
  const engine::Rect marker = engine_->find_by_path("Canvas/HUD/HitMarker")
                                  ->get_component<engine::RectTransform>()
                                  ->screen_rect();
  const engine::Rect cross = engine_->find_by_path("Canvas/PlayerControls/CrossHair")
                                 ->get_component<engine::RectTransform>()
                                 ->screen_rect();
  EXPECT_NEAR(marker.center().x, cross.center().x, 1.0f);
  EXPECT_NEAR(marker.center().y, cross.center().y, 1.0f);
  // The marker goes again after a moment.
  engine::WidgetDriver::release(*engine_);
  engine_->run_seconds(1, 0.02f);
  EXPECT_FALSE(active("Canvas/HUD/HitMarker"));

  // The sentries fire back: red edges and an arrow on the ring, pointing
  // up the screen (the sentries are ahead).
  DamageFeedback& damage = hud<DamageFeedback>();
  const auto hurt_before = damage.hurt_count();  // within their reach, he may be hit already
  ASSERT_TRUE(until([&] { return damage.hurt_count() > hurt_before; }, 20));
  EXPECT_TRUE(active("Canvas/HUD/Vignette"));
  ASSERT_TRUE(active("Canvas/HUD/DamageArrow"));
  const engine::Vec2 arrow = engine_->find_by_path("Canvas/HUD/DamageArrow")
                                 ->get_component<engine::RectTransform>()
                                 ->anchored_position();
  EXPECT_NEAR(glm::length(arrow), damage.arrowRadius, 0.5f);
  EXPECT_GT(arrow.y, 0) << "the shots came from ahead";

  // Low health pulses the edges; killed, the loss panel says so.
  gm().ReducePlayerHealth(gm().playerHealth - 10);
  engine_->run_seconds(0.5, 0.02f);
  EXPECT_TRUE(active("Canvas/HUD/Vignette"));
  gm().ReducePlayerHealth(50);
  ASSERT_TRUE(until([&] { return active("Canvas/LoseDialog"); }, 10));
  engine_->step(0.02f);
  EXPECT_EQ(engine_->find_by_path("Canvas/LoseDialog/Cause")->get_component<engine::Text>()->text,
            "你阵亡了");
}

TEST_F(ShippedCombatFeedback, ALossByTimeSaysTheTimeRanOut) {
  start(1);
  ASSERT_TRUE(until([&] { return !gm().TimerRef->stop; }, 12));  // the intro is over
  gm().TimerRef->timeLeft = 0.05f;
  // The offer of more time that comes as the time runs short is turned down.
  ASSERT_TRUE(until(
      [&] {
        if (active("Canvas/MoreTimeDialog")) {
          EXPECT_EQ(engine::WidgetDriver::click(*engine_, "Canvas/MoreTimeDialog/No"), "");
        }
        return active("Canvas/LoseDialog");
      },
      10));
  engine_->step(0.02f);
  EXPECT_EQ(engine_->find_by_path("Canvas/LoseDialog/Cause")->get_component<engine::Text>()->text,
            "时间到了");
}

}  // namespace
