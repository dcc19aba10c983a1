#include "game/freekill/FreeKillWaves.h"

#include <algorithm>
#include <cstdint>
#include <glm/gtx/norm.hpp>
#include <string>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "game/mission/GameManager.h"
#include "game/vehicles/CarDamage.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"

ENGINE_REGISTER_COMPONENT(FreeKillWaves);

using engine::GameObject;

void FreeKillWaves::describe(engine::ClassBuilder<FreeKillWaves>& c) {
  c.field("enemyTemplates", &FreeKillWaves::enemyTemplates);
  c.field("spawnPoints", &FreeKillWaves::spawnPoints);
  c.field("player", &FreeKillWaves::player);
  c.field("enemyParent", &FreeKillWaves::enemyParent);
  c.field("firstWaveSize", &FreeKillWaves::firstWaveSize);
  c.field("waveGrowth", &FreeKillWaves::waveGrowth);
  c.field("maxWaveSize", &FreeKillWaves::maxWaveSize);
  c.field("firstWaveDelay", &FreeKillWaves::firstWaveDelay);
  c.field("wavePause", &FreeKillWaves::wavePause);
  c.field("minSpawnDistance", &FreeKillWaves::minSpawnDistance);
  c.field("healthPerWave", &FreeKillWaves::healthPerWave);
  c.field("waveText", &FreeKillWaves::waveText);
  c.field("killsText", &FreeKillWaves::killsText);
  c.field("waveBanner", &FreeKillWaves::waveBanner);
  c.state("wave", &FreeKillWaves::wave);
  c.state("kills", &FreeKillWaves::kills);
  c.state("toSpawn", &FreeKillWaves::toSpawn);
  c.state("running", &FreeKillWaves::running);
  c.state("stopped", &FreeKillWaves::stopped);
  c.state("spawnCursor", &FreeKillWaves::spawnCursor);
  c.state("spawnedInWave", &FreeKillWaves::spawnedInWave);
  c.state("enemies", &FreeKillWaves::enemies);
  c.state("pointHolders", &FreeKillWaves::pointHolders);
  c.op("StartNextWave", &FreeKillWaves::StartNextWave);
  c.op("StopWaves", &FreeKillWaves::StopWaves);
}

int FreeKillWaves::WaveSize(int n) const {
  // At least one enemy a wave, whatever the scene says: an empty wave would
  // be cleared the moment it starts, and the next, without end.
  std::int64_t size = std::int64_t{firstWaveSize} + std::int64_t{n - 1} * waveGrowth;
  if (maxWaveSize > 0 && size > maxWaveSize) size = maxWaveSize;
  if (size < 1) size = 1;
  if (size > 100000) size = 100000;
  return static_cast<int>(size);
}

bool FreeKillWaves::IsUp(const GameObject* enemy) {
  if (!enemy || enemy->removal_pending()) return false;
  // Each kind of enemy keeps its own health; reaching 0 is its death.
  if (auto* shooter = enemy->get_component<EnemyShooting>()) return !shooter->dead;
  if (auto* soldier = enemy->get_component<EnemyFireGrounded>()) return soldier->enemyHealth > 0;
  if (auto* car = enemy->get_component<CarDamage>()) return car->health > 0;
  return true;  // nothing to kill it by: it stands until removed
}

void FreeKillWaves::on_start() {
  if (enemyTemplates.empty() || spawnPoints.empty()) {
    engine::Log::error("FreeKillWaves: the arena needs enemy templates and spawn points");
    stopped = true;
    return;
  }
  ShowCounts();
  Announce(1);
  invoke("StartNextWave", firstWaveDelay);
}

void FreeKillWaves::Announce(int next) {
  if (engine::Text* banner = waveBanner.get()) {
    banner->set_text("第 " + std::to_string(next) + " 波");
    banner->game_object().set_active(true);
  }
}

void FreeKillWaves::StartNextWave() {
  if (stopped || running || enemyTemplates.empty() || spawnPoints.empty()) return;
  // One holder per point, also when the points were changed since the last wave.
  pointHolders.resize(spawnPoints.size());
  ++wave;
  running = true;
  toSpawn = WaveSize(wave);
  spawnedInWave = 0;
  if (engine::Text* banner = waveBanner.get()) banner->game_object().set_active(false);
  ShowCounts();
  SpawnWaiting();
}

void FreeKillWaves::StopWaves() {
  stopped = true;
  running = false;
  toSpawn = 0;
  cancel_invoke("StartNextWave");
  if (engine::Text* banner = waveBanner.get()) banner->game_object().set_active(false);
}

void FreeKillWaves::on_update() {
  // Enemies that went down since the last frame count as kills.
  const std::size_t before = enemies.size();
  std::erase_if(enemies, [](const engine::Ref<GameObject>& e) { return !IsUp(e.get()); });
  if (enemies.size() != before) {
    kills += static_cast<int>(before - enemies.size());
    ShowCounts();
  }
  // A point is free once the body standing there has been removed.
  for (auto& holder : pointHolders)
    if (holder && holder->removal_pending()) holder.reset();

  if (!running || stopped) return;
  SpawnWaiting();
  if (toSpawn == 0 && enemies.empty()) {
    running = false;
    Heal();
    Announce(wave + 1);
    invoke("StartNextWave", wavePause);
  }
}

void FreeKillWaves::Heal() {
  GameManager* gm = GameManager::instance.get();
  // The dead stay dead: health given back after the killing hit would not
  // undo the death sequence, only confuse the read-out.
  if (!gm || gm->gameOver || healthPerWave <= 0) return;
  engine::Slider* bar = gm->playerHealthSlider.get();
  const float top = bar ? bar->max_value : gm->playerHealth;
  if (gm->playerHealth < top) gm->playerHealth = std::min(top, gm->playerHealth + healthPerWave);
  if (bar) bar->set_value(gm->playerHealth);
}

void FreeKillWaves::SpawnWaiting() {
  while (toSpawn > 0) {
    const int point = PickPoint();
    if (point < 0) return;  // every point is taken: the rest come in later
    Spawn(point);
  }
}

int FreeKillWaves::PickPoint() const {
  const GameObject* target = player.get();
  const float min_distance2 = minSpawnDistance * minSpawnDistance;
  const int count = static_cast<int>(spawnPoints.size());
  int fallback = -1;
  float fallback_distance2 = -1;
  for (int i = 0; i < count; ++i) {
    const int index = (spawnCursor + i) % count;
    const GameObject* point = spawnPoints[index].get();
    if (!point || pointHolders[index]) continue;
    if (!target) return index;
    const float d2 = glm::length2(point->transform().position() - target->transform().position());
    if (d2 >= min_distance2) return index;
    if (d2 > fallback_distance2) {
      fallback = index;
      fallback_distance2 = d2;
    }
  }
  return fallback;
}

void FreeKillWaves::Spawn(int point) {
  const engine::Prefab& prefab =
      enemyTemplates[static_cast<std::size_t>(spawnedInWave) % enemyTemplates.size()];
  ++spawnedInWave;
  --toSpawn;
  spawnCursor = (point + 1) % static_cast<int>(spawnPoints.size());

  const engine::Vec3 at = spawnPoints[point]->transform().position();
  // Turned to face the player across the ground, wherever the point looks.
  engine::Quat facing = spawnPoints[point]->transform().rotation();
  if (GameObject* target = player.get()) {
    engine::Vec3 toward = target->transform().position() - at;
    toward.y = 0;
    if (glm::length2(toward) > 1e-6f) facing = engine::look_rotation(glm::normalize(toward));
  }
  GameObject* enemy =
      prefab ? engine().instantiate(prefab, at, facing, enemyParent.get()) : nullptr;
  if (!enemy) return;  // the template failed (logged): the wave is one smaller
  if (auto* shooter = enemy->get_component<EnemyShooting>()) shooter->player = player;
  if (auto* soldier = enemy->get_component<EnemyFireGrounded>()) soldier->player = player;
  enemies.push_back(enemy);
  pointHolders[point] = enemy;
}

void FreeKillWaves::ShowCounts() {
  if (engine::Text* text = waveText.get()) text->set_text(std::to_string(wave));
  if (engine::Text* text = killsText.get()) text->set_text(std::to_string(kills));
}
