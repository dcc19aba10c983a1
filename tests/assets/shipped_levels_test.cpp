// Every level of the shipped game starts on solid ground: after a few
// seconds the soldier still stands on his start point, the car and the plane
// have not moved, and nothing placed for the level has fallen or been pushed
// out of another body.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/mission/GameManager.h"
#include "game/mission/LevelStats.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/prefab.h"
#include "platform/data/settings_store.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;

struct Placed {
  std::string path;
  engine::Vec3 position;
};

// Every placed thing; of a figure, its root only (its clips move its limbs).
void collect(GameObject& o, std::vector<Placed>& out) {
  out.push_back({o.path(), o.transform().position()});
  if (o.get_component<engine::Animator>()) return;
  for (std::size_t i = 0; GameObject* c = o.child(i); ++i) collect(*c, out);
}

float distance(const engine::Vec3& a, const engine::Vec3& b) {
  const engine::Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class ShippedLevels : public ::testing::TestWithParam<int> {
 protected:
  ShippedLevels() { engine::Log::set_echo(false); }
  ~ShippedLevels() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }
  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_P(ShippedLevels, StartsOnSolidGroundAndStaysPut) {
  const int level = GetParam();
  engine_ = std::make_unique<engine::Engine>(
      engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
  engine_->settings().set("CurrentLevel", level);
  engine_->settings().save();
  ASSERT_EQ(engine_->load_scene_now("GamePlay"), "");
  engine_->step(0.02f);

  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  LevelStats* stats = gm->level_Stats.get();
  ASSERT_NE(stats, nullptr);
  ASSERT_FALSE(stats->levelObjectives.empty());
  GameObject* start = stats->playerStartingPos.get();
  ASSERT_NE(start, nullptr);

  // Every objective at once, so that all the level's things are in the world.
  std::vector<Placed> placed;
  for (auto& objective : stats->levelObjectives) {
    ASSERT_NE(objective.get(), nullptr);
    objective->set_active(true);
    collect(*objective, placed);
  }
  for (const char* body : {"Player", "PlayerCar", "PlayerPlane"})
    placed.push_back({body, engine_->find_by_path(body)->transform().position()});

  engine_->run_seconds(3, 0.02f);

  for (const Placed& p : placed) {
    GameObject* o = engine_->find_by_path(p.path);
    ASSERT_NE(o, nullptr) << p.path;
    EXPECT_LT(distance(o->transform().position(), p.position), 0.05f) << p.path;
    EXPECT_GE(o->transform().position().y, -0.01f) << p.path;
  }
  EXPECT_LT(distance(engine_->find_by_path("Player")->transform().position(),
                     start->transform().position()),
            0.05f);
  EXPECT_FALSE(gm->gameOver);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLevels, ::testing::Range(0, 10));

}  // namespace

// Every template the game ships copies into the running level without an
// error, and the pick-up templates do what their kind does when the soldier
// walks into them.
class ShippedTemplates : public ShippedLevels {};

TEST_F(ShippedTemplates, EveryTemplateCopiesIntoTheLevel) {
  engine_ = std::make_unique<engine::Engine>(
      engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
  ASSERT_EQ(engine_->load_scene_now("GamePlay"), "");
  int copied = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(GAME_SOURCE_DIR) + "/assets/templates")) {
    const std::string name = entry.path().stem().string();
    const engine::Prefab prefab = engine::load_prefab(*engine_, name);
    ASSERT_TRUE(prefab) << name;
    ASSERT_NE(engine_->instantiate(prefab, engine::Vec3(0, 0, -500 - 10.0f * copied),
                                   engine::Quat(1, 0, 0, 0)),
              nullptr)
        << name;
    ++copied;
  }
  engine_->run_seconds(0.5, 0.02f);  // their first frames run too
  EXPECT_GE(copied, 20);
}

TEST_F(ShippedTemplates, PickUpsAdvanceTheObjective) {
  engine_ = std::make_unique<engine::Engine>(
      engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
  engine_->settings().set("CurrentLevel", 9);  // the finale: five objectives
  engine_->settings().save();
  ASSERT_EQ(engine_->load_scene_now("GamePlay"), "");
  engine_->step(0.02f);
  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  const engine::Vec3 at = engine_->find_by_path("Player")->transform().position();
  for (const char* name : {"Key", "ParkingSpot", "UziCrate"}) {
    SCOPED_TRACE(name);
    const int before = gm->current_Objective;
    ASSERT_NE(
        engine_->instantiate(engine::load_prefab(*engine_, name), at, engine::Quat(1, 0, 0, 0)),
        nullptr);
    engine_->run_seconds(0.2, 0.02f);
    EXPECT_EQ(gm->current_Objective, before + 1);
  }
}
