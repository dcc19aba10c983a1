#pragma once
// Plays the menu scenes of the test data (tests/game/data/scenes) as a
// player would: the first scene loaded by name with stored progress set
// before it, buttons clicked through the widget driver, the clock stepped.
// The desktop host answers rewarded videos; the channel and the log switch
// are put back after each test, since both belong to the whole process.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/ads/AdEmpty.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/host/desktop_host.h"
#include "platform/host/host_bridge.h"
#include "platform/ui/button.h"
#include "platform/ui/widget_driver.h"
#include "tests/support/engine_fixture.h"

namespace game_testing {

using engine::GameObject;

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() { engine::Log::set_echo(false); }
  ~MenuTest() override {
    engine_.reset();
    AdEmpty::Instance.reset();
    AdEmpty::ForgetChannelForTests();
    engine::Log::set_enabled(true);
    engine::Log::set_echo(true);
  }

  // A fresh engine and store; `channel` is what the host's activity reports.
  void boot(const std::map<std::string, int>& keys = {},
            std::optional<std::string> channel = std::nullopt) {
    engine_.reset();
    AdEmpty::Instance.reset();
    AdEmpty::ForgetChannelForTests();
    ++run_;
    engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{
        std::string(GAME_SOURCE_DIR) + "/tests/game/data", dir_.path() / std::to_string(run_)});
    for (const auto& [k, v] : keys) engine_->settings().set(k, v);
    engine_->settings().save();
    host().set_channel(std::move(channel));
  }
  // Boots (unless booted) and loads `scene`, then runs its first frame.
  void start(const std::string& scene, const std::map<std::string, int>& keys = {},
             std::optional<std::string> channel = std::nullopt) {
    if (!engine_) boot(keys, std::move(channel));
    ASSERT_EQ(engine_->load_scene_now(scene), "");
    frame();
  }

  engine::Engine& engine() { return *engine_; }
  engine::HostBridge& bridge() { return engine_->service<engine::HostBridge>(); }
  engine::DesktopHost& host() { return *bridge().desktop(); }
  AdEmpty& ads() { return *AdEmpty::Instance.get(); }
  void frame(float dt = 0.02f) { engine_->step(dt); }
  void frames(int n) { engine_->run_frames(n, 0.02f); }
  void seconds(double s) { engine_->run_seconds(s, 0.02f); }
  int key(const std::string& k) { return engine_->settings().get(k); }
  std::string scene() const { return engine_->active_scene_name(); }

  GameObject& at(const std::string& path) {
    GameObject* o = engine_->find_by_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  bool active(const std::string& path) { return at(path).active_in_hierarchy(); }
  bool interactable(const std::string& path) {
    return at(path).get_component<engine::Button>()->interactable;
  }
  // Clicks and runs the frame in which the click takes effect.
  void click(const std::string& path) {
    ASSERT_EQ(engine::WidgetDriver::click(*engine_, path), "");
    frame();
  }
  // Runs frames until the running scene is `name` (at most 10).
  void until_scene(const std::string& name) {
    for (int i = 0; i < 10 && scene() != name; ++i) frame();
    ASSERT_EQ(scene(), name);
  }
  // The host methods called so far, in order.
  std::vector<std::string> host_methods() {
    std::vector<std::string> out;
    for (const engine::HostCall& c : bridge().calls()) out.push_back(c.method);
    return out;
  }

  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  engine::LogCapture log_;
  int run_ = 0;
};

}  // namespace game_testing
