/*
 * Prints a running account of a played level by comparing the game's state after each frame with
 * what it remembered from the frame before, and writing a timed line for each difference it
 * watches. Its caller resets it with started, calls frame after each step and closes with
 * finished, which sums up the results. A new GameManager makes begin_mission take a starting
 * snapshot; from then on watch_mission compares, updates and reports against that snapshot until a
 * win or lose dialog leads to end_mission. Kills come from a cached list of destructible
 * components, rebuilt when the engine's shape count changes.
 */
#include "app/progress_reporter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <thread>
#include <typeinfo>

#include "game/enemies/EnemyFireGrounded.h"
#include "game/enemies/EnemyShooting.h"
#include "game/mission/GameManager.h"
#include "game/mission/LevelStats.h"
#include "game/mission/Timer.h"
#include "game/ui/UIManager1.h"
#include "game/vehicles/CarDamage.h"
#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"

namespace app {

namespace {

// 90, 72.5: whole values without a fraction.
std::string amount(float v) {
  char buf[32];
  // The 0.05 margin catches values that one decimal would show as a needless ".0": 89.97 prints as
  // "90" and not "90.0", while 72.5 keeps its fraction.
  if (std::abs(v - std::round(v)) < 0.05f)
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::round(v)));
  else
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

// The countdown as the HUD shows it, m:ss; a run-out countdown reads 0:00.
std::string clock_time(float seconds) {
  // Rounds up, so 59.2 reads 1:00 and 0:00 appears only at the very end. Taking off a thousandth
  // first keeps float noise from adding a second: 60.0004 becomes 59.9994 and still reads 1:00,
  // not 1:01.
  const int whole = static_cast<int>(std::ceil(std::max(0.0f, seconds) - 1e-3f));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", whole / 60, whole % 60);
  return buf;
}

std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", s);
  return buf;
}

// Only the plus is added here, since amount already prints the minus of a negative value. Zero
// counts as positive.
std::string signed_amount(float v) {
  return (v >= 0 ? "+" : "") + amount(v);
}

std::string kills_text(int kills) {
  return std::to_string(kills) + (kills == 1 ? " enemy killed" : " enemies killed");
}

// An empty reference counts as not shown, and so does a panel that is itself active under a hidden
// parent.
bool shown(const engine::Ref<engine::GameObject>& o) {
  return o && o->active_in_hierarchy();
}

// The interface's panels worth a line when they open (and close).
struct PanelLine {
  // A pointer to member, so one constant table serves whichever UIManager1 the current GameManager
  // refers to.
  engine::Ref<engine::GameObject> UIManager1::*panel;
  const char* opened;
  const char* closed;  // null: not worth a line
};
constexpr PanelLine kPanels[] = {
    {&UIManager1::level_anim, "intro playing", nullptr},
    {&UIManager1::pauseDailog, "paused", "resumed"},
    {&UIManager1::moreTimeDailog, "more time offered", nullptr},
    {&UIManager1::moreHealthDailog, "more health offered", nullptr},
    {&UIManager1::buyGunDialouge, "gun offered for sale", nullptr},
};
// watch_mission uses a row's index here as its index into panels_open, so a row added to the table
// needs the header's count raised with it.
static_assert(std::size(kPanels) == ProgressReporter::kWatchedPanels);

}  // namespace

// The stream is held by reference, so it must outlive the reporter.
ProgressReporter::ProgressReporter(std::ostream& out) : out_(out) {}

void ProgressReporter::started(engine::Engine&) {
  now_ = 0;
  scene_.clear();
  // Makes the first frame store the cash without reporting it as a change from 0.
  cash_known_ = false;
  cash_ = 0;
  mission_ = Mission{};
  set_up_pending_ = nullptr;
  results_.clear();
  // A negative value tells pace that no frame has been scheduled yet.
  next_frame_real_ = -1;
}

// Flushes after each line so that progress shows as it happens, even through a pipe or while pace
// is sleeping.
void ProgressReporter::line(double game_time, const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%8.1f s  ", game_time);
  out_ << stamp << text << '\n' << std::flush;
}

void ProgressReporter::frame(engine::Engine& e) {
  now_ = e.clock().time();
  if (e.active_scene_name() != scene_) {
    scene_ = e.active_scene_name();
    line(now_, "scene \"" + scene_ + "\"");
  }

  GameManager* gm = GameManager::instance.get();
  if (gm && gm != mission_.manager.get()) {
    // A controller made by a scene load sets its level up in its first
    // frame; one that found no level never does, and is watched as it is.
    if (gm->activeLevel || gm == set_up_pending_.get())
      begin_mission(e, *gm);
    else
      set_up_pending_ = gm;
  }
  // Once a result is in, the mission is left alone, so a win dialog that stays open is reported
  // once. A different GameManager starts a fresh Mission, which clears the flag.
  if (gm && !mission_.ended) watch_mission(e, *gm);

  // Cash is compared outside the mission's branch, so changes in scenes without a GameManager are
  // reported too. Going from 500 to 650 prints "cash 650 (+150)". The subtraction is done in
  // float, where it cannot overflow as int could.
  const int cash = e.settings().get("Cash");
  if (cash_known_ && cash != cash_)
    line(now_, "cash " + std::to_string(cash) + " (" +
                   signed_amount(static_cast<float>(cash) - static_cast<float>(cash_)) + ")");
  cash_ = cash;
  cash_known_ = true;

  if (paced_) pace(e);
}

// Takes the snapshot that watch_mission compares with, so whatever is already true at the start,
// such as objectives passed or health lost, is not reported as news.
void ProgressReporter::begin_mission(engine::Engine& e, GameManager& gm) {
  mission_ = Mission{};
  mission_.manager = &gm;
  mission_.level = gm.currentLevel;
  mission_.objective = gm.current_Objective;
  mission_.objectives = static_cast<int>(gm.objectives.size());
  mission_.health = gm.playerHealth;
  mission_.body = gm.active_Player;
  if (Timer* timer = gm.TimerRef.get()) {
    mission_.counting = !timer->stop;
    mission_.time_left = timer->timeLeft;
    // Minutes are rounded up: a level of 150 seconds starts at 3, so its first minute line comes
    // when 2:00 is reached.
    mission_.minutes_left = static_cast<int>(std::ceil(timer->timeLeft / 60));
  }

  // currentLevel counts from 0, the printed level from 1.
  std::string title = "level " + std::to_string(gm.currentLevel + 1);
  if (gm.Levels) title += " of " + std::to_string(gm.Levels->child_count());
  if (LevelStats* stats = gm.level_Stats.get(); stats && !stats->missionInstructions.empty())
    title += ": " + stats->missionInstructions;
  line(now_, title);
  line(now_, std::to_string(mission_.objectives) + " objectives, health " +
                 amount(gm.playerHealth) + ", " + body_name(gm) + ", cash " +
                 std::to_string(e.settings().get("Cash")));
  // Whatever lies dead when the level begins is not the player's doing.
  count_kills(e);
  // Must follow the count above: while the flag is false, count_death remembers the handles of the
  // dead without printing or counting them.
  mission_.settled = true;
}

std::string ProgressReporter::body_name(GameManager& gm) const {
  const engine::GameObject* body = gm.active_Player.get();
  // Tested first, because a missing body would otherwise match an equally missing player, car or
  // plane.
  if (!body) return "no body";
  if (body == gm.player.get()) return "on foot";
  if (body == gm.player_car.get()) return "in the car";
  if (body == gm.player_plane.get()) return "in the plane";
  return "as " + body->name();
}

// Reads only the remembered mission values, so callers must have refreshed health, time and kills
// first. Cars are mentioned once one has been seen, even if none is destroyed.
std::string ProgressReporter::standing() const {
  std::string s = kills_text(mission_.kills);
  if (mission_.cars_seen)
    s += ", " + std::to_string(mission_.cars) +
         (mission_.cars == 1 ? " target car destroyed" : " target cars destroyed");
  return s + ", health " + amount(mission_.health) + ", " + clock_time(mission_.time_left) +
         " left";
}

// The order matters: time, health and kills are brought up to date before objectives and the
// result, because those lines quote them through standing.
void ProgressReporter::watch_mission(engine::Engine& e, GameManager& gm) {
  if (Timer* timer = gm.TimerRef.get()) {
    const float left = timer->timeLeft;
    const int minutes = static_cast<int>(std::ceil(left / 60));
    // Beside the frame's own step: the countdown was started again (more
    // time granted) or set anew.
    const float change = left - mission_.time_left;
    // A normal 0.02 s frame changes the time by -0.02, well within the limit of -0.52, and passes
    // silently. Time granted, say from 10 to 40, gives +30 and counts as set anew.
    const bool set_anew = change > 0.01f || change < -(e.clock().delta_time() + 0.5f);
    mission_.time_left = left;
    // Comes before the check for a reset, so a countdown that is given its time and started in one
    // frame prints one line. counting then stays true for the mission, so stopping and resuming is
    // not announced again.
    if (!timer->stop && !mission_.counting) {
      mission_.counting = true;
      mission_.minutes_left = minutes;
      line(now_, "countdown started: " + clock_time(left) + " left");
    } else if (mission_.counting && set_anew) {
      mission_.minutes_left = minutes;
      line(now_, "countdown set: " + clock_time(left) + " left");
    } else if (mission_.counting && minutes < mission_.minutes_left && minutes >= 1) {
      // With rounding up, 120.01 is still 3 minutes and 119.99 is 2, so the line appears as the
      // whole minute is crossed. Minute 0 gets no line.
      mission_.minutes_left = minutes;
      line(now_, std::to_string(minutes) + ":00 left");
    }
  }

  const bool dialog = shown(gm.missionDailog);
  if (dialog && !mission_.dialog_open) {
    // The text is read only in the frame the dialog opens; later changes to it while it stays open
    // are not printed. A single space counts as no text.
    const engine::Text* text = gm.missionText.get();
    std::string what = text ? text->text : std::string();
    line(now_, what.empty() || what == " " ? "mission dialog" : "mission dialog: " + what);
  }
  mission_.dialog_open = dialog;

  if (UIManager1* ui = gm.UIRef.get()) {
    for (std::size_t i = 0; i < std::size(kPanels); ++i) {
      const bool open = shown(ui->*kPanels[i].panel);
      if (open && !mission_.panels_open[i]) line(now_, kPanels[i].opened);
      if (!open && mission_.panels_open[i] && kPanels[i].closed) line(now_, kPanels[i].closed);
      mission_.panels_open[i] = open;
    }
  }

  if (gm.active_Player.get() != mission_.body.get()) {
    mission_.body = gm.active_Player;
    line(now_, body_name(gm));
  }

  // Compared exactly, so even a tiny change gets a line. The change must be worked out before the
  // remembered value is overwritten.
  if (gm.playerHealth != mission_.health) {
    const float change = gm.playerHealth - mission_.health;
    mission_.health = gm.playerHealth;
    line(now_, "health " + amount(gm.playerHealth) + " (" + signed_amount(change) + ")");
  }

  count_kills(e);

  mission_.objectives = static_cast<int>(gm.objectives.size());
  report_objectives(gm, gm.current_Objective);

  if (UIManager1* ui = gm.UIRef.get()) {
    // The win dialog is tested first, so it decides if both are showing.
    if (shown(ui->gameWinDailog))
      end_mission(e, gm, true);
    else if (shown(ui->gameLoseDailog))
      end_mission(e, gm, false);
  }
}

// Objectives from the last one reported up to (not including) `upto`.
void ProgressReporter::report_objectives(GameManager& gm, int upto) {
  // Limits the index to the list, since the chain's position may point past its end. If the
  // position moves back, the loop does nothing and no objective is reported twice.
  upto = std::min(upto, static_cast<int>(gm.objectives.size()));
  while (mission_.objective < upto) {
    const engine::GameObject* done = gm.objectives[mission_.objective].get();
    // Raised after the object is fetched, which turns the index into the printed number: index 0
    // of 5 reads "objective 1 of 5".
    ++mission_.objective;
    std::string what = "objective " + std::to_string(mission_.objective) + " of " +
                       std::to_string(mission_.objectives) + " reached";
    if (done) what += ": " + done->name();
    line(now_, what + " (" + standing() + ")");
  }
}

void ProgressReporter::count_kills(engine::Engine& e) {
  // Walking the whole scene each frame would be costly, so the list is kept until the engine or
  // its shape count differs. Health, visibility and pending removal are still read afresh below.
  if (destructibles_of_ != &e || destructibles_shape_ != e.shape_changes()) find_destructibles(e);
  // As a walk of the scene would meet them: in scene order, skipping those
  // hidden or on their way out with an object above them.
  for (const Destructible& d : destructibles_) {
    // The casts here and in the switch have no check of their own: they rely on
    // find_destructibles_in storing only component handles, each with the kind that matches its
    // type.
    const auto* c =
        static_cast<const engine::Component*>(engine::HandleTable::instance().get(d.component));
    if (!c) continue;  // removed since
    const engine::GameObject& o = c->game_object();
    if (!o.active_in_hierarchy()) continue;
    bool leaving = false;
    for (const engine::GameObject* p = &o; p && !leaving; p = p->parent())
      leaving = p->removal_pending();
    if (leaving) continue;
    switch (d.kind) {
      case Kind::Soldier: {
        const auto& soldier = static_cast<const EnemyFireGrounded&>(*c);
        count_death(soldier, soldier.enemyHealth <= 0, false);
        break;
      }
      case Kind::Shooter: {
        const auto& shooter = static_cast<const EnemyShooting&>(*c);
        count_death(shooter, shooter.enemyHealth <= 0, false);
        break;
      }
      case Kind::Car: {
        const auto& car = static_cast<const CarDamage&>(*c);
        count_death(car, car.health <= 0, true);
        break;
      }
    }
  }
}

void ProgressReporter::find_destructibles(engine::Engine& e) {
  destructibles_.clear();
  destructibles_of_ = &e;
  destructibles_shape_ = e.shape_changes();
  // Visits each object before its children, which gives the scene order that count_kills reports
  // in.
  for (const engine::GameObject* root : e.roots()) find_destructibles_in(*root);
}

void ProgressReporter::find_destructibles_in(const engine::GameObject& o) {
  // Registered classes are told apart by their class record, which is far
  // cheaper than a cast that fails; a class never registered (or one derived
  // from these) falls back to the cast.
  static const engine::ComponentClass* const soldier_class =
      engine::find_class_of_type(typeid(EnemyFireGrounded));
  static const engine::ComponentClass* const shooter_class =
      engine::find_class_of_type(typeid(EnemyShooting));
  static const engine::ComponentClass* const car_class =
      engine::find_class_of_type(typeid(CarDamage));
  for (const auto& c : o.components()) {
    // Each comparison below tests cls first, so that a component without a class record cannot
    // match a class whose lookup gave null.
    const engine::ComponentClass* cls = c->component_class();
    std::optional<Kind> kind;
    if (cls && cls == soldier_class)
      kind = Kind::Soldier;
    else if (cls && cls == shooter_class)
      kind = Kind::Shooter;
    else if (cls && cls == car_class)
      kind = Kind::Car;
    else if (cls && cls->type == typeid(*c))
      kind = std::nullopt;  // some other registered class
    else if (dynamic_cast<const EnemyFireGrounded*>(c.get()))
      kind = Kind::Soldier;
    else if (dynamic_cast<const EnemyShooting*>(c.get()))
      kind = Kind::Shooter;
    else if (dynamic_cast<const CarDamage*>(c.get()))
      kind = Kind::Car;
    // Keeps a handle and not a pointer, so that a component removed later is found missing instead
    // of being read.
    if (kind) destructibles_.push_back({c->handle(), *kind});
  }
  for (const engine::GameObject* child : o.children()) find_destructibles_in(*child);
}

// A destructible dies the first time its health reaches 0 or less; its
// handle keeps it from being counted again while it lies there (a recycled
// copy has a new handle, and a new life).
void ProgressReporter::count_death(const engine::Component& c, bool dead, bool car) {
  // Set before the test for death, so a car still intact is enough to bring target cars into the
  // summaries.
  if (car) mission_.cars_seen = true;
  if (!dead) return;
  if (std::find(mission_.counted.begin(), mission_.counted.end(), c.handle()) !=
      mission_.counted.end())
    return;
  // Remembered even before the mission is settled; that is what keeps those dead at the start from
  // being counted in later frames.
  mission_.counted.push_back(c.handle());
  if (!mission_.settled) return;
  const std::string name = c.game_object().name();
  if (car)
    line(now_, "target car destroyed: " + name + " (" + std::to_string(++mission_.cars) + ")");
  else
    line(now_, "enemy killed: " + name + " (" + std::to_string(++mission_.kills) + ")");
}

void ProgressReporter::end_mission(engine::Engine&, GameManager& gm, bool won) {
  mission_.ended = true;
  // A camp is cleared when its last enemy is gone, which wins the level
  // without moving the chain on: a won level has done every objective.
  if (won) report_objectives(gm, mission_.objectives);
  LevelResult r;
  r.level = mission_.level;
  r.won = won;
  if (!won) {
    // Health is tested before time, so a player who dies as the countdown runs out is "killed". If
    // neither holds the reason stays empty and is left out of the output.
    if (gm.playerHealth <= 0)
      r.reason = "killed";
    else if (mission_.time_left < 0)
      r.reason = "time ran out";
  }
  r.objectives_done = std::min(mission_.objective, mission_.objectives);
  r.objectives = mission_.objectives;
  r.kills = mission_.kills;
  r.cars = mission_.cars;
  r.cars_seen = mission_.cars_seen;
  r.health = mission_.health;
  r.time_left = std::max(0.0f, mission_.time_left);
  r.game_time = now_;
  results_.push_back(r);
  line(now_, std::string(won ? "level won" : "level lost") +
                 (r.reason.empty() ? "" : " (" + r.reason + ")") + ": " +
                 std::to_string(r.objectives_done) + " of " + std::to_string(r.objectives) +
                 " objectives, " + standing());
}

void ProgressReporter::finished(engine::Engine& e, const std::string& error) {
  out_ << '\n';
  if (!error.empty()) out_ << "The script stopped: " << error << '\n';
  for (const LevelResult& r : results_) {
    out_ << (r.won ? "Won" : "Lost") << " level " << r.level + 1;
    if (!r.reason.empty()) out_ << " (" << r.reason << ")";
    out_ << " in " << seconds_text(r.game_time) << " of game time: " << r.objectives_done << " of "
         << r.objectives << " objectives, " << kills_text(r.kills);
    if (r.cars_seen)
      out_ << ", " << r.cars << (r.cars == 1 ? " target car" : " target cars") << " destroyed";
    out_ << ", health " << amount(r.health) << ", " << clock_time(r.time_left) << " left.\n";
  }
  // Covers a script that stopped or ran out in the middle of a level, which has no entry in the
  // results.
  if (mission_.manager && !mission_.ended)
    out_ << "Level " << mission_.level + 1
         << " did not end: " << std::min(mission_.objective, mission_.objectives) << " of "
         << mission_.objectives << " objectives, " << standing() << ".\n";
  out_ << "Cash stored: " << e.settings().get("Cash") << ".\n" << std::flush;
}

void ProgressReporter::pace(engine::Engine& e) {
  using clock = std::chrono::steady_clock;
  const double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
  if (next_frame_real_ < 0) next_frame_real_ = now;
  // Adds to the planned time rather than to the present, so a late wake-up is made good by the
  // next sleep. With 0.02 s frames planned from 100.00, a call at 100.025 aims for 100.04 and
  // waits 0.015 s.
  next_frame_real_ += e.clock().unscaled_delta_time();
  // Far behind (a slow machine): start counting again rather than rush.
  if (next_frame_real_ < now - 0.25) next_frame_real_ = now;
  // When less than a quarter second behind, frames run without a sleep until the plan is caught
  // up.
  if (next_frame_real_ > now)
    std::this_thread::sleep_for(std::chrono::duration<double>(next_frame_real_ - now));
}

}  // namespace app
