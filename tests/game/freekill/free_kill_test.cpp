// The shipped free arena: whichever level was stored, the mission controller
// starts it and the waves run; waves grow, come in away from the player and
// as spawn points free up, and a cleared wave never wins the level; the
// soldier's death ends the run on the end panel with the best results kept.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/enemies/EnemyShooting.h"
#include "game/freekill/FreeKillManager.h"
#include "game/freekill/FreeKillWaves.h"
#include "game/mission/GameManager.h"
#include "game/ui/DamageFeedback.h"
#include "game/vehicles/CarDamage.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/prefab.h"
#include "platform/data/settings_store.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec3;

float distance(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class FreeKillArena : public ::testing::Test {
 protected:
  FreeKillArena() { engine::Log::set_echo(false); }
  ~FreeKillArena() override {
    engine_.reset();
    engine::Log::set_echo(true);
  }

  // Loads the arena over a store holding `keys`, and runs its first frame.
  void open(const std::vector<std::pair<std::string, int>>& keys = {}) {
    engine_ = std::make_unique<engine::Engine>(
        engine::Engine::Options{std::string(GAME_SOURCE_DIR) + "/assets", dir_.path()});
    for (const auto& [key, value] : keys) engine_->settings().set(key, value);
    engine_->settings().save();
    ASSERT_EQ(engine_->load_scene_now("FreeKillMode"), "");
    engine_->step(0.02f);
  }

  GameObject& at(const std::string& path) {
    GameObject* o = engine_->find_by_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  FreeKillWaves& waves() { return *at("Arena/Waves").get_component<FreeKillWaves>(); }
  FreeKillManager& manager() { return *at("GameController").get_component<FreeKillManager>(); }
  GameManager& gm() { return *GameManager::instance.get(); }
  std::string text(const std::string& path) { return at(path).get_component<engine::Text>()->text; }
  void seconds(double s) { engine_->run_seconds(s, 0.02f); }

  // Kills every enemy up now, as the player's shots would.
  void kill_all() {
    for (const auto& enemy : std::vector(waves().enemies)) {
      if (auto* s = enemy->get_component<EnemyShooting>()) s->ReduceEnemyHealth(1000);
      if (auto* c = enemy->get_component<CarDamage>()) c->ReduceCarHealth(1000);
    }
  }
  // The indices of the spawn points holding a body.
  std::set<int> held_points() {
    std::set<int> held;
    for (std::size_t i = 0; i < waves().pointHolders.size(); ++i)
      if (waves().pointHolders[i]) held.insert(static_cast<int>(i));
    return held;
  }

  engine::testing::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

// The mission controller starts the level stored last, whichever it is; the
// arena has one for each, and it stands still on solid ground.
class FreeKillLevels : public FreeKillArena, public ::testing::WithParamInterface<int> {};

TEST_P(FreeKillLevels, StartsTheArenaOnSolidGroundWhateverLevelWasStored) {
  open({{"CurrentLevel", GetParam()}});
  EXPECT_EQ(gm().activeObjective.get(), &at("Arena/Waves"));
  EXPECT_TRUE(at("Arena/Waves").active_in_hierarchy());

  std::vector<std::pair<GameObject*, Vec3>> placed;
  for (const char* group : {"Arena/Cover", "Arena/Fence"})
    for (GameObject* o : at(group).children()) placed.emplace_back(o, o->transform().position());
  placed.emplace_back(&at("Player"), at("Arena/Start").transform().position());
  seconds(2.5);  // the first wave is announced, not yet in
  EXPECT_EQ(waves().wave, 0);
  EXPECT_TRUE(at("Canvas/HUD/WaveBanner").active_self());
  for (const auto& [o, position] : placed) {
    EXPECT_LT(distance(o->transform().position(), position), 0.05f) << o->path();
    EXPECT_GE(o->transform().position().y, -0.01f) << o->path();
  }

  seconds(1);
  ASSERT_EQ(waves().wave, 1);
  ASSERT_EQ(waves().enemies.size(), 2u);
  for (const auto& enemy : waves().enemies) {
    EXPECT_EQ(enemy->parent(), &at("Arena/Waves/Enemies"));
    EXPECT_NEAR(enemy->transform().position().y, 0, 0.01f) << enemy->path();
  }
  EXPECT_EQ(waves().enemies[0]->get_component<EnemyShooting>()->player.get(), &at("Player"));
  EXPECT_NE(waves().enemies[1]->get_component<CarDamage>(), nullptr);

  // Thrown up (a blast, a crate underfoot blown away), he comes down again.
  GameObject& soldier = at("Player");
  soldier.transform().set_position(soldier.transform().position() + Vec3(0, 1.5f, 0));
  seconds(1.5);
  EXPECT_LT(soldier.transform().position().y, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(StoredLevels, FreeKillLevels, ::testing::Values(0, 4, 9));

// The largest enemy, a target car, fits at every spawn point facing the
// middle: none is pushed out of a wall, and no crate is pushed away.
TEST_F(FreeKillArena, EverySpawnPointHasRoomForACar) {
  open();
  const engine::Prefab car = engine::load_prefab(*engine_, "TargetCar");
  std::vector<std::pair<GameObject*, Vec3>> placed;
  for (const auto& point : waves().spawnPoints) {
    const Vec3 at_point = point->transform().position();
    GameObject* copy = engine_->instantiate(
        car, at_point, engine::look_rotation(glm::normalize(Vec3(-at_point.x, 0, -at_point.z))));
    ASSERT_NE(copy, nullptr);
    placed.emplace_back(copy, at_point);
  }
  for (GameObject* o : at("Arena/Cover").children())
    placed.emplace_back(o, o->transform().position());
  seconds(1.5);  // before the first wave comes in
  for (const auto& [o, position] : placed)
    EXPECT_LT(distance(o->transform().position(), position), 0.05f) << o->path();
}

TEST_F(FreeKillArena, ClearedWavesGrowHealAndNeverWinTheLevel) {
  open({{"FreeKillBestWave", 7}});
  EXPECT_EQ(text("Canvas/HUD/BestText"), "7");
  seconds(3.1);
  int expected_kills = 0;
  // Health before each clear, and after its 20 back (never past the 90 the
  // soldier started with).
  const float hurt[][2] = {{40, 60}, {80, 90}, {90, 90}};
  for (int wave = 1; wave <= 3; ++wave) {
    ASSERT_EQ(waves().wave, wave);
    ASSERT_EQ(static_cast<int>(waves().enemies.size()), wave + 1) << "wave " << wave;
    expected_kills += wave + 1;
    gm().playerHealth = hurt[wave - 1][0];
    kill_all();
    engine_->step(0.02f);
    EXPECT_EQ(waves().kills, expected_kills);
    EXPECT_EQ(text("Canvas/HUD/KillsText"), std::to_string(expected_kills));
    EXPECT_FALSE(waves().running);
    EXPECT_EQ(gm().playerHealth, hurt[wave - 1][1]);
    EXPECT_EQ(gm().playerHealthSlider->value(), hurt[wave - 1][1]);
    EXPECT_EQ(text("Canvas/HUD/WaveBanner"), "第 " + std::to_string(wave + 1) + " 波");
    seconds(3.9);
    EXPECT_EQ(waves().wave, wave) << "the pause between waves is 4 s";
    seconds(0.2);
  }
  // Every kill had the mission controller look at the objective: it is never
  // empty, so no win was scheduled and the end is still to come.
  EXPECT_FALSE(gm().is_invoking("WinDelay"));
  EXPECT_FALSE(gm().gameOver);
  EXPECT_EQ(text("Canvas/HUD/WaveText"), "4");
}

TEST_F(FreeKillArena, EnemiesComeInAwayFromThePlayerAndAsPointsFreeUp) {
  open();
  FreeKillWaves& w = waves();
  // The soldier stands on the first two points: the wave takes the next ones.
  at("Player").transform().set_position(w.spawnPoints[0]->transform().position() + Vec3(2, 0, 0));
  seconds(3.1);
  EXPECT_EQ(held_points(), (std::set<int>{2, 3}));

  // Two points and a wave of five: two at a time, each as a body goes.
  kill_all();
  seconds(4.2);
  ASSERT_EQ(w.wave, 2);
  w.spawnPoints.resize(2);
  w.firstWaveSize = 3;  // wave 3: five enemies
  kill_all();
  seconds(4.2);
  ASSERT_EQ(w.wave, 3);
  EXPECT_EQ(w.enemies.size(), 2u);
  EXPECT_EQ(w.toSpawn, 3);
  kill_all();
  engine_->step(0.02f);
  EXPECT_TRUE(w.enemies.empty());
  EXPECT_TRUE(w.running) << "the wave is not cleared while enemies are still to come";
  seconds(3.1);  // the shooter's and the car's bodies are gone
  EXPECT_EQ(w.enemies.size(), 2u);
  EXPECT_EQ(w.toSpawn, 1);

  // Every free point is too close: the farthest one serves.
  w.minSpawnDistance = 1000;
  kill_all();
  seconds(3.1);
  ASSERT_EQ(w.enemies.size(), 1u);
  const Vec3 player = at("Player").transform().position();
  const int used = *held_points().begin();
  const int other = 1 - used;
  EXPECT_GT(distance(w.spawnPoints[used]->transform().position(), player),
            distance(w.spawnPoints[other]->transform().position(), player));
}

TEST_F(FreeKillArena, DeathEndsTheRunAndKeepsTheBestResults) {
  struct Case {
    int best_wave, best_kills;  // stored before the run
    int stored_wave, stored_kills;
  };
  // The run reaches wave 2 with 2 kills.
  for (const Case& c : {Case{0, 0, 2, 2}, Case{5, 1, 5, 2}, Case{1, 9, 2, 9}}) {
    SCOPED_TRACE(std::to_string(c.best_wave) + "/" + std::to_string(c.best_kills));
    open({{"FreeKillBestWave", c.best_wave}, {"FreeKillBestKills", c.best_kills}});
    seconds(3.1);
    kill_all();
    seconds(4.2);
    ASSERT_EQ(waves().wave, 2);
    gm().ReducePlayerHealth(1000);
    seconds(0.1);
    EXPECT_TRUE(waves().stopped);
    EXPECT_EQ(text("Canvas/HUD/HealthText"), "0");
    seconds(2.8);
    EXPECT_FALSE(at("Canvas/RunOverDialog").active_self());
    seconds(0.2);
    ASSERT_TRUE(at("Canvas/RunOverDialog").active_self());
    EXPECT_EQ(engine_->clock().time_scale(), 0.0f);
    EXPECT_FALSE(at("Canvas/PlayerControls").active_self());
    EXPECT_EQ(text("Canvas/RunOverDialog/WaveValue"), "2");
    EXPECT_EQ(text("Canvas/RunOverDialog/KillsValue"), "2");
    EXPECT_EQ(text("Canvas/RunOverDialog/BestWaveValue"), std::to_string(c.stored_wave));
    EXPECT_EQ(text("Canvas/RunOverDialog/BestKillsValue"), std::to_string(c.stored_kills));
    // Saved at once: what a restart would read.
    const engine::SettingsStore reread(dir_.path(), engine::SettingsStore::OnDisk{});
    EXPECT_EQ(reread.get("FreeKillBestWave"), c.stored_wave);
    EXPECT_EQ(reread.get("FreeKillBestKills"), c.stored_kills);
    // Nothing pauses behind the end panel, and no wave comes back.
    manager().PauseGame();
    EXPECT_FALSE(at("Canvas/PauseDialog").active_self());
    EXPECT_EQ(waves().wave, 2);
    engine_.reset();
  }
}

TEST_F(FreeKillArena, PauseHoldsTheWavesAndLeavingKeepsTheRecord) {
  open();
  manager().PauseGame();
  EXPECT_EQ(engine_->clock().time_scale(), 0.0f);
  EXPECT_TRUE(at("Canvas/PauseDialog").active_self());
  seconds(10);
  EXPECT_EQ(waves().wave, 0) << "the first wave waits while paused";
  manager().ResumeGame();
  EXPECT_EQ(engine_->clock().time_scale(), 1.0f);
  seconds(3.1);
  EXPECT_EQ(waves().wave, 1);

  // Left from the pause panel: the run's wave is a record all the same.
  manager().PauseGame();
  manager().MainMenu();
  EXPECT_EQ(engine_->clock().time_scale(), 1.0f);
  EXPECT_TRUE(at("Canvas/LoadingDialog").active_self());
  const engine::SettingsStore reread(dir_.path(), engine::SettingsStore::OnDisk{});
  EXPECT_EQ(reread.get("FreeKillBestWave"), 1);
  for (int i = 0; i < 10 && engine_->active_scene_name() != "MainMenu"; ++i) engine_->step(0.02f);
  EXPECT_EQ(engine_->active_scene_name(), "MainMenu");
}

// A hit in the arena reads as in a level: the edges flash and an arrow
// points the way it came.
TEST_F(FreeKillArena, AHitFlashesTheEdgesAndPointsToItsSource) {
  open();
  seconds(3.2);
  ASSERT_EQ(waves().wave, 1);
  EXPECT_FALSE(at("Canvas/HUD/DamageArrow").active_self());
  gm().ReducePlayerHealth(10);
  engine_->step(0.02f);
  EXPECT_TRUE(at("Canvas/HUD/DamageArrow").active_self());
  EXPECT_TRUE(at("Canvas/HUD/Vignette").active_in_hierarchy());
  EXPECT_EQ(at("Canvas/HUD").get_component<DamageFeedback>()->hurt_count(), 1);
}

// A finger on the on-screen stick walks the soldier, as the keys do.
TEST_F(FreeKillArena, TheStickWalksTheSoldier) {
  open();
  const engine::Vec2 centre = at("Canvas/PlayerControls/Joystick")
                                  .get_component<engine::RectTransform>()
                                  ->screen_rect()
                                  .center();
  auto& events = engine_->service<engine::EventSystem>();
  events.pointer_down(1, centre);
  events.pointer_move(1, centre + engine::Vec2(0, 200));
  seconds(1);
  EXPECT_EQ(engine_->service<engine::VirtualInput>().axis("Vertical1"), 1.0f);
  EXPECT_GT(at("Player").transform().position().z, 2.0f);
  events.pointer_up(1, centre);
  engine_->step(0.02f);
  EXPECT_EQ(engine_->service<engine::VirtualInput>().axis("Vertical1"), 0.0f);
}

}  // namespace
