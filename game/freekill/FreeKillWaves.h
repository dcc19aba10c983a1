#pragma once
// The waves of the free arena. Each wave copies the enemy templates at the
// arena's spawn points; when every enemy of the wave is down the next wave is
// announced and starts `wavePause` seconds later, `waveGrowth` enemies larger.
//
// Wave n holds `firstWaveSize` + (n - 1) * `waveGrowth` enemies, at least 1
// and at most `maxWaveSize` when that is above 0 (100,000 at most in any
// case). Its enemies take the templates in list
// order from the first, round again as often as needed, so a list may name a
// template twice to weigh it. A spawn point holds one enemy at a time, until
// its body is removed: a wave larger than the points comes in as those free up.
// Points are used in turn, skipping any within `minSpawnDistance` of the
// player; only when every free point is that close does the farthest of them
// serve. Copies go under `enemyParent` and are given `player` to fight.
//
// The arena's mission controller has no objective to win: this component's
// object is its one objective, and `enemyParent` is a child of it, so the
// objective is never found empty when an enemy's death makes it look.
// Activating the object (the mission controller's set-up) starts the first
// wave after `firstWaveDelay`; StopWaves ends the run's waves for good.
//
// Clearing a wave gives the soldier `healthPerWave` back, up to the top of
// his health bar (the health he started the run with).
//
// All delays are scaled game time: a pause holds them.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

namespace engine {
class Text;
}

class FreeKillWaves : public engine::Component {
 public:
  // Fields, in the order the scene data declares them.
  std::vector<engine::Prefab> enemyTemplates;
  std::vector<engine::Ref<engine::GameObject>> spawnPoints;
  engine::Ref<engine::GameObject> player;       // the soldier: the enemies' target
  engine::Ref<engine::GameObject> enemyParent;  // where copies are placed
  int firstWaveSize = 2;
  int waveGrowth = 1;                    // enemies added per wave
  int maxWaveSize = 0;                   // 0: waves grow without end
  float firstWaveDelay = 2;              // seconds from activation
  float wavePause = 4;                   // seconds between a cleared wave and the next
  float minSpawnDistance = 12;           // metres from the player
  float healthPerWave = 20;              // given back when a wave is cleared
  engine::Ref<engine::Text> waveText;    // the wave number
  engine::Ref<engine::Text> killsText;   // enemies killed in this run
  engine::Ref<engine::Text> waveBanner;  // "第 n 波", shown while a wave is announced

  // Run-time state, printable.
  int wave = 0;           // the wave started last; 0 before the first
  int kills = 0;          // enemies of this run that went down
  int toSpawn = 0;        // enemies of the wave still to come in
  bool running = false;   // a wave is being fought
  bool stopped = false;   // the run is over: no wave starts again
  int spawnCursor = 0;    // the next spawn point to try
  int spawnedInWave = 0;  // enemies of this wave come in so far
  // Enemies up and fighting.
  std::vector<engine::Ref<engine::GameObject>> enemies;
  // Per spawn point, the body standing there (alive or dying), or empty.
  std::vector<engine::Ref<engine::GameObject>> pointHolders;

  static void describe(engine::ClassBuilder<FreeKillWaves>& c);

  void on_start() override;
  void on_update() override;

  // Starts wave `wave` + 1; run by name after the pause between waves.
  void StartNextWave();
  // The run is over: nothing more is announced or spawned.
  void StopWaves();

  // How many enemies wave `n` (from 1) holds.
  int WaveSize(int n) const;
  // True while the enemy has health left and its object stands.
  static bool IsUp(const engine::GameObject* enemy);

 private:
  void Announce(int next);
  void Heal();
  void SpawnWaiting();
  // The spawn point for the next enemy, or -1 when none is free.
  int PickPoint() const;
  void Spawn(int point);
  void ShowCounts();
};
