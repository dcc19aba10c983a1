#pragma once
// The free arena's interface controller, on the mission controller's object
// in place of the level interface: the health read-out, the pause panel
// (resume, restart the arena, main menu) and the end of a run.
//
// A run ends when the soldier dies: the mission controller runs his death
// sequence and marks the mission as ending; `runOverDelay` seconds later (the
// same 3 s the levels wait before their loss panel) the game stops and the
// end panel shows the wave reached and the kills beside the best of all runs.
// The best wave and the most kills are stored under "FreeKillBestWave" and
// "FreeKillBestKills" and saved at once; a run left from the pause panel
// counts the same, so no record is lost by quitting.
//
// Time runs at 1 in play and at 0 while paused or on the end panel; leaving
// the arena sets it back to 1.

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class AudioSource;
class Text;
struct SceneLoad;
}  // namespace engine
class FreeKillWaves;

class FreeKillManager : public engine::Component {
 public:
  // Fields, in the order the scene data declares them.
  engine::Ref<FreeKillWaves> waves;
  engine::Ref<engine::GameObject> pauseDialog;
  engine::Ref<engine::GameObject> runOverDialog;
  engine::Ref<engine::GameObject> loadingDialog;
  engine::Ref<engine::GameObject> playerControls;  // hidden behind the end panel
  engine::Ref<engine::Text> healthText;
  engine::Ref<engine::Text> hudBestText;  // the best wave so far, on the HUD
  engine::Ref<engine::Text> runWaveText;  // on the end panel
  engine::Ref<engine::Text> runKillsText;
  engine::Ref<engine::Text> bestWaveText;
  engine::Ref<engine::Text> bestKillsText;
  std::vector<engine::Ref<engine::AudioSource>> stopAudios;  // silenced while stopped
  engine::ClipPtr runOverSound;
  float runOverDelay = 3;  // seconds of game time from the death to the panel
  std::shared_ptr<engine::SceneLoad> asyncLevelLoad;  // the scene load in progress

  // Run-time state, printable.
  bool dying = false;     // the death was seen; the end panel is on its way
  bool runOver = false;   // the end panel is up
  bool recorded = false;  // this run's result is in the store

  static void describe(engine::ClassBuilder<FreeKillManager>& c);

  void on_created() override;
  void on_start() override;
  void on_update() override;

  // Buttons.
  void PlayButtonSound();
  void PauseGame();
  void ResumeGame();
  void RestartArena();
  void MainMenu();
  // Shows the end panel; run by name after the death.
  void RunOver();

 private:
  engine::Ref<engine::AudioSource> myAudio;  // the click, and the end sound
  int shownHealth = -1;                      // what the health read-out shows
  void ShowHealth();
  // Stores the run's wave and kills where they beat the best; once a run.
  void RecordRun();
  void SetAudios(bool enabled);
  void Leave(const char* scene);
};
