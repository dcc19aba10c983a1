#pragma once
// Plays the test gameplay level (tests/game/data/scenes/GamePlay.json) as a
// player would: stored progress set before the scene starts, buttons pressed
// through the widget driver, triggers touched by moving the soldier's body
// into them, and the clock stepped. The store lives in a temporary folder.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/mission/GameManager.h"
#include "game/mission/Timer.h"
#include "game/ui/UIManager1.h"
#include "platform/audio/audio.h"
#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace game_testing {

using engine::GameObject;

class LevelTest : public ::testing::Test {
 protected:
  LevelTest() { engine::Log::set_echo(false); }
  ~LevelTest() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }

  // Starts the gameplay scene with these stored keys, on this platform, and
  // runs its first frame (the set-up).
  void start(const std::map<std::string, int>& keys = {},
             engine::PlatformKind platform = engine::PlatformKind::Desktop) {
    engine_.reset();
    ++run_;  // every start has a store of its own
    engine_ = std::make_unique<engine::Engine>(
        engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/tests/game/data", store_dir()});
    for (const auto& [k, v] : keys) engine_->settings().set(k, v);
    engine_->settings().save();
    engine_->service<engine::AppSettings>().set_platform(platform);
    ASSERT_EQ(engine_->load_scene_now("GamePlay"), "");
    frame();
  }

  std::filesystem::path store_dir() const { return dir_.path() / ("store" + std::to_string(run_)); }
  engine::Engine& engine() { return *engine_; }
  GameManager& gm() { return *GameManager::instance.get(); }
  UIManager1& ui() { return *gm().UIRef.get(); }
  Timer& timer() { return *gm().TimerRef.get(); }

  void frame(float dt = 0.02f) { engine_->step(dt); }
  void frames(int n, float dt = 0.02f) { engine_->run_frames(n, dt); }
  // Game-time seconds at time scale 1, in frames of `dt`.
  void seconds(double s, float dt = 0.02f) { engine_->run_seconds(s, dt); }

  GameObject& at(const std::string& path) {
    GameObject* o = engine_->find_by_path(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  bool active(const std::string& path) { return at(path).active_in_hierarchy(); }
  std::string text(const std::string& path) { return at(path).get_component<engine::Text>()->text; }
  float slider(const std::string& path) {
    return at(path).get_component<engine::Slider>()->value();
  }
  int key(const std::string& k) { return engine_->settings().get(k); }
  // What a fresh read of the store's folder holds (what was saved).
  int saved(const std::string& k) {
    return engine::SettingsStore(store_dir(), engine::SettingsStore::OnDisk{}).get(k);
  }

  // Presses a button by its object path; the click lands in the next frame.
  void click(const std::string& path) {
    ASSERT_EQ(engine::WidgetDriver::click(*engine_, path), "") << path;
    frame();
  }

  // Walks the soldier into the trigger at `path`: up above everything, over,
  // and down onto it, so that no other volume lies on the way.
  void touch(const std::string& path) { move_into("Player", path); }
  void move_into(const std::string& body, const std::string& path) {
    GameObject& mover = at(body);
    const engine::Vec3 target = at(path).transform().position();
    const engine::Vec3 from = mover.transform().position();
    mover.transform().set_position({from.x, 60, from.z});
    frames(2);
    mover.transform().set_position({target.x, 60, target.z});
    frames(2);
    mover.transform().set_position(target);
    frames(2);
  }

  // Audio record entries of `kind` for a source path and clip name.
  int sounds(engine::AudioEventKind kind, const std::string& source, const std::string& clip = "") {
    int n = 0;
    for (const auto& e : engine_->service<engine::Audio>().events())
      if (e.kind == kind && e.source == source && (clip.empty() || e.clip == clip)) ++n;
    return n;
  }

  // A field of a component by its scene name, as the scene file would hold it.
  template <class T>
  engine::Json field(T& component, const std::string& name) {
    struct Paths : engine::SaveContext {
      engine::Json object_ref(const GameObject* o) override {
        return o ? engine::Json(o->path()) : engine::Json(nullptr);
      }
    } ctx;
    const engine::Field* f = component.component_class()->find_field(name);
    EXPECT_NE(f, nullptr) << name;
    return f ? f->write(component, ctx) : engine::Json();
  }

  engine::testing::TempDir dir_;
  int run_ = 0;
  std::unique_ptr<engine::Engine> engine_;
  engine::LogCapture log_;
};

}  // namespace game_testing
