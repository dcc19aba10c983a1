#pragma once
// Prints a mission's progress as a person reads it while the scenario runner
// plays a script over the game (the headless demonstration of
// `mission_game`): one line for each thing that changes, stamped with the
// game time, and a summary when the script ends.
//
// It watches the live mission controller of whatever level the script plays
// (`GameManager::instance`) and what hangs off it: the level and its
// objectives, the body the player controls, the player's health, the
// countdown, the mission dialog, the intro, pause and offer panels, the win
// and lose panels; the destructible enemies and target cars of the running
// scene; and the stored cash. Nothing in it knows a particular level. A
// frame in which nothing changed prints nothing.
//
// Line by line (game time in seconds on the left):
//      0.0 s  level 1 of 10: <the level's instructions>
//      0.0 s  3 objectives, health 90, on foot, cash 0
//      0.1 s  intro playing
//     10.1 s  countdown started: 5:00 left
//     20.4 s  objective 1 of 3 reached: MissionStart (0 enemies killed, health 90, 4:51 left)
//     95.0 s  level won: 3 of 3 objectives, 0 enemies killed, health 90, 3:36 left
//     95.0 s  cash 500 (+500)
// then, when the script ends, after a blank line:
//   Won level 1 in 95.0 s of game time: 3 of 3 objectives, 0 enemies killed, health 90, 3:36 left.
//   Cash stored: 500.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/runner/scenario_runner.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

class GameManager;

namespace app {

class ProgressReporter : public RunWatcher {
 public:
  // The interface panels followed (intro, pause, offers).
  static constexpr std::size_t kWatchedPanels = 5;

  explicit ProgressReporter(std::ostream& out);

  // Each frame lasts its real length (the frame's unscaled step), so that a
  // person watching sees the level at the pace it is played.
  void set_paced(bool paced) { paced_ = paced; }

  void started(engine::Engine& e) override;
  void frame(engine::Engine& e) override;
  void finished(engine::Engine& e, const std::string& error) override;

  // How a level ended, as the summary gives it.
  struct LevelResult {
    int level = 0;  // 0-based, as stored progress numbers levels
    bool won = false;
    std::string reason;  // of a loss: "killed", "time ran out", or empty
    int objectives_done = 0;
    int objectives = 0;
    int kills = 0;
    int cars = 0;
    bool cars_seen = false;  // the level had target cars
    float health = 0;
    float time_left = 0;  // seconds; 0 once the countdown ran out
    double game_time = 0;
  };
  const std::vector<LevelResult>& results() const { return results_; }

 private:
  // What was last printed of the mission now watched.
  struct Mission {
    engine::Ref<GameManager> manager;
    int level = 0;
    int objective = 0;
    int objectives = 0;
    float health = 0;
    engine::Ref<engine::GameObject> body;
    bool counting = false;  // the countdown has started
    int minutes_left = 5;   // whole minutes last announced
    float time_left = 0;
    bool dialog_open = false;
    std::array<bool, kWatchedPanels> panels_open{};
    int kills = 0;
    int cars = 0;
    bool cars_seen = false;
    std::vector<engine::Handle> counted;  // destructibles whose death was counted
    bool settled = false;                 // the level's first look is done
    bool ended = false;
  };

  void begin_mission(engine::Engine& e, GameManager& gm);
  void watch_mission(engine::Engine& e, GameManager& gm);
  void report_objectives(GameManager& gm, int upto);
  void count_kills(engine::Engine& e);
  void find_destructibles(engine::Engine& e);
  void find_destructibles_in(const engine::GameObject& o);
  void count_death(const engine::Component& c, bool dead, bool car);
  void end_mission(engine::Engine& e, GameManager& gm, bool won);
  std::string standing() const;  // kills, health, time left
  std::string body_name(GameManager& gm) const;
  void line(double game_time, const std::string& text);
  void pace(engine::Engine& e);

  std::ostream& out_;
  bool paced_ = false;
  double now_ = 0;  // game time of the frame being watched
  std::string scene_;
  bool cash_known_ = false;
  int cash_ = 0;
  Mission mission_;
  // The destructibles of the running scene (enemies, target cars), in scene
  // order, active or not: found by a walk of the scene that runs again only
  // when the scene's shape changed (Engine::shape_changes), so that a frame
  // reads just them.
  enum class Kind : std::uint8_t { Soldier, Shooter, Car };
  struct Destructible {
    engine::Handle component;
    Kind kind;
  };
  std::vector<Destructible> destructibles_;
  const engine::Engine* destructibles_of_ = nullptr;  // the engine they were found in
  std::uint64_t destructibles_shape_ = 0;             // its shape_changes() then
  engine::Ref<GameManager> set_up_pending_;           // seen before its first frame
  std::vector<LevelResult> results_;
  double next_frame_real_ = -1;  // steady-clock seconds the next frame may start (paced)
};

}  // namespace app
