#pragma once
// A small fight: the mission controller with one level whose objective object
// ("Levels/Level0/Enemies") holds what the test places under it, and a plain
// body tagged "Player" at the origin (tests/game/data/scenes/Skirmish.json).
// Enemies, cars and projectiles are copies of the test templates
// (tests/game/data/templates), placed by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/prefab.h"
#include "tests/support/engine_fixture.h"

namespace game_testing {

using engine::GameObject;
using engine::Vec3;

class SkirmishTest : public ::testing::Test {
 protected:
  SkirmishTest() {
    engine::Log::set_echo(false);
    engine_ = std::make_unique<engine::Engine>(
        engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/tests/game/data", {}});
    const std::string scene =
        std::string(GAME_SOURCE_DIR) + "/tests/game/data/scenes/Skirmish.json";
    EXPECT_EQ(engine_->load_scene_now(scene), "");
    frame();
  }
  ~SkirmishTest() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }

  engine::Engine& engine() { return *engine_; }
  GameManager& gm() { return *GameManager::instance.get(); }
  GameObject& player() { return at("Player"); }
  GameObject& objective() { return at("Levels/Level0/Enemies"); }

  GameObject& at(const std::string& path) {
    GameObject* o = engine_->find_by_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }

  // A copy of a test template at `position` facing `forward`; enemies are
  // given the player to fight.
  GameObject& spawn(const std::string& name, const Vec3& position, GameObject* parent = nullptr,
                    const Vec3& forward = {0, 0, 1}) {
    const engine::Prefab prefab = engine::load_prefab(*engine_, name);
    GameObject* o = engine_->instantiate(prefab, position, engine::look_rotation(forward), parent);
    if (!o) throw std::runtime_error("cannot copy " + name);
    return *o;
  }

  // Objects of the running scene with this name, anywhere in the tree.
  int count(const std::string& name) const {
    int n = 0;
    for (GameObject* r : engine_->roots()) n += count_in(*r, name);
    return n;
  }
  int logged(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log_.lines()) n += l == line;
    return n;
  }

  void frame(float dt = 0.02f) { engine_->step(dt); }
  void frames(int n, float dt = 0.02f) { engine_->run_frames(n, dt); }
  void seconds(double s, float dt = 0.02f) { engine_->run_seconds(s, dt); }
  double now() { return engine_->clock().time(); }

  engine::LogCapture log_;
  std::unique_ptr<engine::Engine> engine_;

 private:
  static int count_in(const GameObject& o, const std::string& name) {
    int n = o.name() == name;
    for (const GameObject* c : o.children()) n += count_in(*c, name);
    return n;
  }
};

}  // namespace game_testing
