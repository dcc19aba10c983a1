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
#include "game/mission/WorldBounds.h"
#include "game/ui/UIManager1.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/prefab.h"
#include "platform/data/settings_store.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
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
  // The shipped game on the given level (0-based), loaded and one frame in;
  // returns the load's error, empty when it loaded.
  std::string start_level(int level) {
    engine_ = std::make_unique<engine::Engine>(
        engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
    engine_->settings().set("CurrentLevel", level);
    engine_->settings().save();
    std::string error = engine_->load_scene_now("GamePlay");
    if (error.empty()) engine_->step(0.02f);
    return error;
  }
  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_P(ShippedLevels, StartsOnSolidGroundAndStaysPut) {
  const int level = GetParam();
  ASSERT_EQ(start_level(level), "");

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

// The level's bound lies over the ground: its outer margin, where a body is
// put back at once, stands on solid ground all round; everything that moves
// starts inside it; and the soldier or the plane taken past any edge, or
// below the ground, is back over the ground after one step.
TEST_P(ShippedLevels, NoBodyCanEndBelowTheGround) {
  const int level = GetParam();
  ASSERT_EQ(start_level(level), "");
  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  auto* bounds = gm->game_object().get_component<WorldBounds>();
  ASSERT_NE(bounds, nullptr);
  auto& physics = engine_->service<engine::PhysicsWorld>();
  auto ground_under = [&](const engine::Vec3& p, float* y) {
    engine::RaycastHit hit;
    // The ground lies on the default layer; the bodies are on layers of their own.
    if (!physics.raycast(engine::Vec3(p.x, 200, p.z), engine::Vec3(0, -1, 0), 400, &hit, 1u))
      return false;
    *y = hit.point.y;
    return true;
  };
  const engine::Vec3 c = bounds->center;
  const float hx = bounds->size.x * 0.5f + bounds->hardMargin;
  const float hz = bounds->size.z * 0.5f + bounds->hardMargin;
  for (const float fx : {-1.0f, 0.0f, 1.0f})
    for (const float fz : {-1.0f, 0.0f, 1.0f}) {
      float y = 0;
      EXPECT_TRUE(ground_under(c + engine::Vec3(fx * hx, 0, fz * hz), &y)) << fx << " " << fz;
      EXPECT_NEAR(y, c.y, 0.05f) << fx << " " << fz;
    }

  for (auto& objective : gm->level_Stats->levelObjectives) objective->set_active(true);
  for (engine::RigidBody* rb : engine_->find_objects_of_type<engine::RigidBody>())
    EXPECT_TRUE(bounds->Contains(rb->game_object().transform().position()))
        << rb->game_object().path();

  struct Out {
    const char* where;
    engine::Vec3 offset;  // from the area's middle
  };
  const float far_x = bounds->size.x * 0.5f + bounds->hardMargin + 5;
  const float far_z = bounds->size.z * 0.5f + bounds->hardMargin + 5;
  const Out outs[] = {{"west", {-far_x, 1, 0}},  {"east", {far_x, 1, 0}},
                      {"south", {0, 1, -far_z}}, {"north", {0, 1, far_z}},
                      {"below", {20, -30, 40}},  {"above", {0, bounds->size.y + 80, 0}}};
  for (const int mode : {0, 2}) {
    if (mode == 2) gm->UIRef->ActivateControl(2);
    GameObject* body = gm->active_Player.get();
    ASSERT_NE(body, nullptr);
    for (const Out& out : outs) {
      SCOPED_TRACE(std::string(body->name()) + " " + out.where);
      body->transform().set_position(c + out.offset);
      engine_->step(0.02f);
      const engine::Vec3 p = body->transform().position();
      EXPECT_TRUE(bounds->Contains(p));
      float ground = 0;
      EXPECT_TRUE(ground_under(p, &ground));
      EXPECT_GE(p.y, ground - 0.05f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLevels, ::testing::Range(0, 10));

// The shipped soldier has gravity: dropped from a plane in flight, he lands
// on the ground below and stays out of the plane.
TEST_F(ShippedLevels, TheSoldierLandsAfterLeavingAFlyingPlane) {
  ASSERT_EQ(start_level(5), "");  // a plane level
  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  GameObject* plane = gm->player_plane.get();
  GameObject* soldier = gm->player.get();
  gm->UIRef->ActivateControl(2);
  plane->transform().set_position(plane->transform().position() + engine::Vec3(0, 25, 0));
  engine_->run_seconds(1, 0.02f);
  ASSERT_GT(plane->transform().position().y, 20.0f);
  gm->UIRef->ExitVehicle();
  engine_->step(0.02f);
  EXPECT_GT(soldier->transform().position().y, 15.0f);  // put out beside the plane, up there
  engine_->run_seconds(4, 0.02f);
  EXPECT_NEAR(soldier->transform().position().y, 0, 0.05f);
  EXPECT_EQ(gm->active_Player.get(), soldier);
  EXPECT_GT(plane->transform().position().y, 20.0f);  // the plane waits up there, frozen
}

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
