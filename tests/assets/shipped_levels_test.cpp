// Every level of the shipped game starts on solid ground: after a few
// seconds the soldier still stands on his start point, the car and the plane
// have not moved, and nothing placed for the level has fallen or been pushed
// out of another body.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/mission/GameManager.h"
#include "game/mission/LevelStats.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;

struct Placed {
  std::string path;
  engine::Vec3 position;
};

void collect(GameObject& o, std::vector<Placed>& out) {
  out.push_back({o.path(), o.transform().position()});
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
