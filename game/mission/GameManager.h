#pragma once
// The mission controller of a gameplay scene: the one component through which
// the rest of the scene reaches the running mission.
//
// When the scene starts it activates the stored level and its first
// objective, places and dresses the soldier and sets his health from the
// stored health level. During play it advances the chain of objectives, keeps
// the player's health and runs the death sequence once, opens and closes the
// mission dialog, and hands the end of the mission (win or loss) to the
// interface controller exactly once per scene.
//
// It sits on one object with the countdown (Timer) and the interface
// controller (UIManager1) and finds both there. Everything else reaches it
// through `instance`. Every delay here is a named delayed call in scaled game
// time: a hundred times slower at time scale 0.01, held at 0.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

namespace engine {
class Slider;
class Text;
class Button;
}  // namespace engine
class Timer;
class UIManager1;
class LevelStats;

class GameManager : public engine::Component {
 public:
  // The live mission controller; replaced by each new gameplay scene's.
  static inline engine::Ref<GameManager> instance;

  // Fields, in the order the scene data declares them.
  engine::Ref<engine::GameObject> mainCam;
  engine::Ref<engine::GameObject> planeCam;
  engine::Ref<engine::GameObject> player;  // the soldier's body
  float playerHealth = 0;                  // the scene value stands when the health level is 0
  engine::Ref<engine::Slider> playerHealthSlider;
  std::vector<engine::Ref<engine::GameObject>> disableControlles;
  engine::Ref<engine::GameObject> missionDailog;
  engine::Ref<engine::Text> missionText;
  engine::Ref<engine::GameObject> timerObj;
  engine::Ref<engine::GameObject> missionStartPoints;
  engine::Prefab blast;  // explosion shown where the plane is when the player dies in it
  std::vector<engine::Ref<engine::GameObject>> disableFireControlles;
  std::vector<engine::Ref<engine::GameObject>> disableShoot;
  engine::Ref<engine::Button> Exit_Button;
  engine::Ref<engine::GameObject> player_plane;
  engine::Ref<engine::GameObject> player_car;
  bool gameOver = false;  // the mission is ending (or has ended)
  engine::Ref<Timer> TimerRef;
  engine::Ref<UIManager1> UIRef;
  int currentMissionNumb = 0;              // mission whose dialog is open; 0 when closed
  int currentLevel = 0;                    // stored "CurrentLevel" at set-up
  int current_Objective = 0;               // index into `objectives`; not reset at set-up
  engine::Ref<engine::GameObject> Levels;  // child n is level n
  engine::Ref<engine::GameObject> activeLevel;

 private:
  // Once-only guards; a new scene's controller starts with all three set.
  bool deadOnce = true;
  bool callOnce = true;
  bool callHealthOnce = true;

 public:
  engine::Ref<engine::GameObject> m_target;
  std::vector<engine::Ref<engine::GameObject>> Player_Clothes;
  engine::Ref<engine::GameObject> active_Player;  // the body controlled now
  std::vector<engine::Ref<engine::GameObject>> objectives;
  engine::Ref<LevelStats> level_Stats;
  std::vector<engine::Ref<engine::GameObject>> weapons;  // by slot: uzi, bazooka, machine gun
  engine::Ref<engine::GameObject> activeObjective;
  engine::Ref<engine::Slider> throttle;

  void on_created() override;
  void on_start() override;
  void on_removed() override;

  // The current objective is done: on to the next one, or win 2 s later.
  void UpdateObjective();
  // Something under the current objective was destroyed: check 3 s later.
  void UpdateSubObjective();
  void ReducePlayerHealth(float damage);
  void ActiveMissionDailog(int missionObj, const std::string& missionDesc);
  void DeActiveMissionDailog();
  // Ends the mission; only the first call in a scene reaches the interface.
  void GameOver(bool status);
  void DisablePlaneControls();
  void ChangeActivePlayer();
  void ChangeCamTarget(engine::GameObject* newTarget);

  static void describe(engine::ClassBuilder<GameManager>& c);

 private:
  void WinDelay();
  void LoseDelay();
  void CheckSubObjective();
  void ChangeCamTargetByPath(const std::string& path);
  void RunDeathSequence();
};
