#include "app/runner/monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/data_file.h"
#include "platform/data/registry.h"
#include "platform/data/settings_store.h"
#include "platform/host/desktop_host.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input_event.h"
#include "platform/input/input_mapping.h"
#include "platform/input/input_recorder.h"
#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/fade_layer.h"
#include "platform/ui/button.h"
#include "platform/ui/drag_surface.h"
#include "platform/ui/event_system.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/slider.h"

namespace app {

namespace {

using engine::Json;
using engine::Vec2;
using engine::Vec3;

// Under the address sanitizer freed memory waits in its quarantine, so the
// resident size says nothing of leaks there (the sanitizer's own leak check
// does).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif

long resident_kb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Keys a player presses, from the desktop's map.
const char* const kKeys[] = {"W",          "A",      "S",      "D",          "Space",
                             "F",          "Up",     "Down",   "Left",       "Right",
                             "Left Shift", "Escape", "Return", "Mouse Right"};

// One finger (or a key) doing one thing over several frames: a finger goes
// down, moves by `step` for `moving` frames, holds, and lifts after
// `frames_left` frames in all.
struct Gesture {
  enum class Kind { Finger, Key };
  Kind kind = Kind::Finger;
  int pointer = 0;
  Vec2 at{0};
  Vec2 step{0};
  int moving = 0;
  int frames_left = 0;
  std::string key;
  std::string button;  // a button's path: a tap clicks it as it lifts
};

class MonkeyRun {
 public:
  MonkeyRun(const MonkeyOptions& options, std::ostream& log, std::filesystem::path data_dir)
      : options_(options),
        log_(log),
        game_({options.assets_dir, data_dir}),
        rng_(options.seed),
        recorder_(game_.service<engine::InputRecorder>()) {
    map_file_ = options.assets_dir / "input" / "desktop.json";
    if (const std::string error = mapping_.load_file(map_file_); !error.empty())
      throw std::runtime_error(error);
  }

  MonkeyReport run() {
    report_.rss_start_kb = resident_kb();
    start_level(true);
    // Minutes of game time; a game that stood still (paused, an offer
    // waiting) four times as long as that ends the run all the same.
    const double end = options_.minutes * 60;
    while (game_.clock().time() < end && game_.clock().real_time() < 4 * end &&
           report_.breach.empty()) {
      act();
      const bool running = game_.clock().time_scale() > 0;
      game_.step(options_.dt);
      if (running && game_.clock().time_scale() == 0) blame_recent_clicks(pauses_, 0.5);
      ++report_.frames;
      check();
      if (report_.breach.empty() && level_over()) start_level(false);
    }
    report_.game_seconds = game_.clock().time();
    report_.rss_end_kb = resident_kb();
    report_.recording_end_kb = static_cast<long>(recorder_.bytes() / 1024);
    if (!report_.breach.empty()) {
      report_.breach_frame = game_.clock().frame_count();
      std::error_code ec;
      std::filesystem::create_directories(options_.out_dir, ec);
      report_.recording = options_.out_dir / ("monkey-level" + std::to_string(options_.level) +
                                              "-seed" + std::to_string(options_.seed) + ".json");
      if (const std::string error = recorder_.write(game_, report_.recording); !error.empty()) {
        report_.breach += " (and " + error + ")";
        report_.recording.clear();
      }
    }
    return report_;
  }

 private:
  // ---- episodes ----------------------------------------------------------

  void start_level(bool first) {
    const Json keys{{"CurrentLevel", options_.level - 1}};
    const Json host = random_host();
    if (first) {
      Json setup = Json::array();
      setup.push_back(Json{{"seed", options_.seed}});
      setup.push_back(
          Json{{"input_map", engine::read_json_file(map_file_, engine::kInputMapLimits)}});
      setup.push_back(Json{{"set_keys", keys}});
      setup.push_back(Json{{"host", host}});
      engine::Random::seed(options_.seed);
      // A digest every ten seconds: enough to say where a replay parts,
      // and a small share of the monkey's time.
      recorder_.start(std::move(setup), "GamePlay", 10);
    } else {
      recorder_.note_step(Json{{"set_keys", keys}});
      recorder_.note_step(Json{{"host", host}});
      recorder_.note_step(Json{{"load", "GamePlay"}});
    }
    for (Gesture& g : gestures_) release(g);
    gestures_.clear();
    game_.settings().set("CurrentLevel", options_.level - 1);
    game_.settings().save();
    apply_host(host);
    if (const std::string error = game_.load_scene_now("GamePlay"); !error.empty())
      throw std::runtime_error("cannot load GamePlay: " + error);
    ++report_.episodes;
    ended_at_ = -1;
    end_seen_ = 0;
    last_time_left_ = std::numeric_limits<double>::quiet_NaN();
    stuck_since_ = game_.clock().real_time();
    lowest_ground_ = lowest_ground();
    timer_ = find_component("Timer");
    ui_ = find_component("UIManager1");
    hud_ = find_component("HudObjective");
    const std::size_t objects = game_.object_count();
    if (report_.episodes == 2) report_.objects_first = objects;
    // The recording kept for a replay grows with every frame played; the
    // game's own memory is what is left of the resident size without it.
    const auto game_kb = [&] {
      return resident_kb() - static_cast<long>(recorder_.bytes() / 1024);
    };
    if (report_.episodes == 3) rss_after_restarts_ = game_kb();
    if (kMeasuresMemory && report_.episodes > 3 && rss_after_restarts_ > 0) {
      const long rss = game_kb();
      if (rss > rss_after_restarts_ + rss_after_restarts_ / 2 + 64 * 1024)
        breach(
            "resident memory grew across restarts: " + std::to_string(rss_after_restarts_ / 1024) +
            " MB after the second, " + std::to_string(rss / 1024) + " MB now");
    }
    if (report_.episodes >= 2) {
      report_.objects_last = objects;
      if (objects > report_.objects_first + Monkey::kObjectSlack)
        breach("live objects grew across restarts: " + std::to_string(report_.objects_first) +
               " after the first, " + std::to_string(objects) + " now");
    }
  }

  Json random_host() {
    return Json{{"answer", rng_.range(0, 4) == 0 ? "fail" : "Reward"},
                {"delay", std::round(rng_.range(0.1f, 2.0f) * 10) / 10}};
  }
  void apply_host(const Json& host) {
    engine::DesktopHost* desktop = game_.service<engine::HostBridge>().desktop();
    if (!desktop) return;
    desktop->set_answer(host["answer"] == "fail" ? engine::DesktopHost::Answer::Fail
                                                 : engine::DesktopHost::Answer::Reward);
    desktop->set_answer_delay(host["delay"].get<double>());
  }

  // The level ended (an end panel up for a while), or the player left it.
  // A play whose end panel came up counts as won or lost even when one of
  // the panel's buttons (next level, retry, menu) ended it.
  bool level_over() {
    const bool in_level = game_.active_scene_name() == "GamePlay" && ui_;
    const bool won = in_level && panel_up("gameWinDailog");
    const bool lost = in_level && panel_up("gameLoseDailog");
    if (won || lost) end_seen_ = won ? 1 : -1;
    std::string left;
    if (game_.active_scene_name() != "GamePlay")
      left = "left for \"" + game_.active_scene_name() + "\"";
    else if (const int level = game_.settings().get("CurrentLevel"); level != options_.level - 1)
      left = "went on to level " + std::to_string(level + 1);
    else if (!ui_)
      left = "restarted";  // from its own panel: a restart loads the level anew
    if (!left.empty()) {
      blame_recent_clicks(plays_ended_);
      if (end_seen_ != 0) {
        ++(end_seen_ > 0 ? report_.wins : report_.losses);
        log_line((end_seen_ > 0 ? "won, then " : "lost, then ") + left);
      } else {
        ++report_.left;
        log_line(left);
      }
      return true;
    }
    if (!won && !lost) {
      ended_at_ = -1;
      return false;
    }
    const double now = game_.clock().real_time();
    if (ended_at_ < 0) ended_at_ = now;
    if (now - ended_at_ < 2) return false;  // the panel is read, maybe pressed
    ++(won ? report_.wins : report_.losses);
    log_line(won ? "won" : "lost");
    return true;
  }

  // A play was left, or the game stopped: any button clicked in the moments
  // before may have done it (several fingers may be tapping at once).
  void blame_recent_clicks(std::map<std::string, int>& counts, double within = 3) {
    const double now = game_.clock().real_time();
    std::set<std::string> blamed;
    for (const auto& [path, at] : recent_clicks_)
      if (now - at < within && blamed.insert(path).second) ++counts[path];
  }
  // Whether most of a button's clicks were followed by `counts`' event:
  // the end of a play (the main menu, the arena, a restart) or the game
  // stopping (the pause button). Counting keeps a button clicked by chance
  // just before (a weapon, while the level was already loading) from being
  // taken for one.
  bool mostly(const std::map<std::string, int>& counts, const std::string& path) const {
    const auto n = counts.find(path);
    if (n == counts.end()) return false;
    const auto clicked = clicks_.find(path);
    return clicked == clicks_.end() || 2 * n->second >= clicked->second;
  }

  void log_line(const std::string& how) {
    log_ << "  play " << report_.episodes << " " << how << " at " << game_.clock().real_time()
         << " s\n";
  }

  // Whether the interface's panel named by `field` of UIManager1 is up.
  bool panel_up(const char* field) {
    if (!ui_) ui_ = find_component("UIManager1");  // the level was restarted
    engine::Component* ui = ui_.get();
    if (!ui) return false;
    const Json path = field_of(*ui, field);
    if (!path.is_string()) return false;
    const engine::GameObject* o = game_.find_by_path(path.get<std::string>());
    return o && o->active_in_hierarchy();
  }

  engine::Component* find_component(std::string_view type) {
    for (engine::GameObject* root : game_.roots())
      for (engine::Component* c : root->get_components_in_children<engine::Component>())
        if (c->type_name() == type) return c;
    return nullptr;
  }

  Json field_of(engine::Component& c, const char* name) {
    const engine::ComponentClass* cls = c.component_class();
    const engine::Field* f = cls ? cls->find_field(name) : nullptr;
    if (!f) return Json();
    Paths ctx;
    return f->write(c, ctx);
  }
  class Paths : public engine::SaveContext {
   public:
    Json object_ref(const engine::GameObject* o) override { return o ? Json(o->path()) : Json(); }
  };

  // ---- inputs ------------------------------------------------------------

  struct Control {
    engine::GameObject* object;
    engine::Rect rect;
    enum class Kind { Button, Stick, Surface } kind;
  };

  // The controls a finger could press now: live, interactable, on screen,
  // and the widget a touch at their centre would reach.
  std::vector<Control> controls() {
    std::vector<Control> out;
    const auto& screen = game_.service<engine::Screen>();
    const engine::EventSystem& events = game_.service<engine::EventSystem>();
    for (engine::GameObject* root : game_.roots())
      for (engine::RectTransform* rt : root->get_components_in_children<engine::RectTransform>()) {
        engine::GameObject& o = rt->game_object();
        if (!o.active_in_hierarchy()) continue;
        Control::Kind kind;
        if (auto* b = o.get_component<engine::Button>()) {
          if (!b->is_live() || !b->interactable) continue;
          kind = Control::Kind::Button;
        } else if (auto* v = o.get_component<engine::VirtualButton>(); v && v->is_live()) {
          kind = Control::Kind::Button;
        } else if (auto* j = o.get_component<engine::Joystick>(); j && j->is_live()) {
          kind = Control::Kind::Stick;
        } else if (auto* d = o.get_component<engine::DragSurface>(); d && d->is_live()) {
          kind = Control::Kind::Surface;
        } else if (auto* s = o.get_component<engine::Slider>();
                   s && s->is_live() && s->interactable) {
          kind = Control::Kind::Surface;
        } else {
          continue;
        }
        const engine::Rect r = rt->screen_rect();
        const Vec2 c = r.center();
        if (c.x < 0 || c.y < 0 || c.x >= screen.width() || c.y >= screen.height()) continue;
        if (events.target_at(c) != &o) continue;
        out.push_back({&o, r, kind});
      }
    return out;
  }

  // The level's own controls (sticks, aim, fire) weigh most; a button that
  // has mostly ended a play (main menu, the arena, a restart) is pressed a
  // fiftieth as often as the others, and one that mostly stopped the game
  // (pause) a tenth, so that plays go on long enough to reach the level's
  // fights and its countdown.
  int weight(const Control& c) const {
    if (c.kind != Control::Kind::Button || c.object->get_component<engine::VirtualButton>())
      return 400;
    if (mostly(plays_ended_, c.object->path())) return 1;
    return mostly(pauses_, c.object->path()) ? 5 : 50;
  }

  void send(engine::InputEvent::Kind kind, int pointer, Vec2 at) {
    engine::InputEvent e;
    e.kind = kind;
    e.pointer = pointer;
    e.value = at;
    engine::apply_input_event(game_, mapping_, e);
  }
  void send_key(const std::string& key, bool down) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::Key;
    e.name = key;
    e.down = down;
    engine::apply_input_event(game_, mapping_, e);
  }
  void release(Gesture& g) {
    if (g.kind == Gesture::Kind::Key)
      send_key(g.key, false);
    else
      send(engine::InputEvent::Kind::PointerUp, g.pointer, g.at);
  }
  int free_pointer() const {
    for (int id = 1; id <= 4; ++id)
      if (std::none_of(gestures_.begin(), gestures_.end(), [id](const Gesture& g) {
            return g.kind == Gesture::Kind::Finger && g.pointer == id;
          }))
        return id;
    return 0;
  }

  // Goes on with the gestures under way and now and then starts a new one.
  void act() {
    for (Gesture& g : gestures_) {
      if (g.moving > 0) {
        --g.moving;
        g.at += g.step;
        send(engine::InputEvent::Kind::PointerMove, g.pointer, g.at);
      }
      if (--g.frames_left <= 0) {
        release(g);
        if (!g.button.empty()) {
          ++clicks_[g.button];
          const double now = game_.clock().real_time();
          std::erase_if(recent_clicks_, [now](const auto& c) { return now - c.second >= 3; });
          recent_clicks_.emplace_back(g.button, now);
        }
      }
    }
    std::erase_if(gestures_, [](const Gesture& g) { return g.frames_left <= 0; });
    if (rng_.value() > 0.12f) return;  // a new gesture every eighth of a second or so

    const int choice = rng_.range(0, 20);
    if (choice < 13) {
      const int pointer = free_pointer();
      if (pointer == 0) return;
      const std::vector<Control> on_screen = controls();
      if (on_screen.empty()) return;
      // The level's own controls (sticks, aim, fire) are chosen more often
      // than the buttons of panels, so that a play goes on for a while.
      int total = 0;
      for (const Control& c : on_screen) total += weight(c);
      int pick = rng_.range(0, total);
      std::size_t chosen = 0;
      while ((pick -= weight(on_screen[chosen])) >= 0) ++chosen;
      const Control& c = on_screen[chosen];
      Gesture g;
      g.pointer = pointer;
      g.at = c.rect.center();
      send(engine::InputEvent::Kind::PointerDown, pointer, g.at);
      if (c.kind == Control::Kind::Button) {
        g.button = c.object->path();
        // Mostly a tap; now and then a button held (fire, a pedal).
        g.frames_left = rng_.range(1, rng_.range(0, 4) == 0 ? 120 : 12);
      } else {
        // A stick pushed and held, an aim dragged, a slider moved.
        const float reach = std::max(c.rect.size.x, c.rect.size.y);
        g.frames_left = rng_.range(5, 150);
        g.moving = std::min(g.frames_left, rng_.range(2, 12));
        g.step = rng_.inside_unit_circle() *
                 (reach * rng_.range(0.2f, 1.2f) / static_cast<float>(g.moving));
        // Half the time a stick is pushed the way the objective's marker
        // points and held a while, as a player heads for it: random walks
        // alone seldom leave the start, and the level's fights lie ahead.
        Vec2 towards;
        if (c.kind == Control::Kind::Stick && rng_.range(0, 2) == 0 &&
            objective_on_screen(&towards)) {
          if (glm::length(towards) > 1) {
            g.frames_left = rng_.range(50, 250);
            g.step = glm::normalize(towards) * (reach * 0.45f / static_cast<float>(g.moving));
          }
        }
      }
      gestures_.push_back(g);
    } else if (choice < 18) {
      const std::string key = kKeys[rng_.range(0, static_cast<int>(std::size(kKeys)))];
      if (std::any_of(gestures_.begin(), gestures_.end(), [&](const Gesture& g) {
            return g.kind == Gesture::Kind::Key && g.key == key;
          }))
        return;
      Gesture g;
      g.kind = Gesture::Kind::Key;
      g.key = key;
      g.frames_left = rng_.range(2, 120);
      send_key(key, true);
      gestures_.push_back(g);
    } else if (choice < 19) {
      engine::InputEvent e;
      e.kind = engine::InputEvent::Kind::MouseMotion;
      e.value = Vec2(rng_.range(-60.0f, 60.0f), rng_.range(-30.0f, 30.0f));
      engine::apply_input_event(game_, mapping_, e);
    } else if (rng_.range(0, 10) == 0) {
      engine::InputEvent e;
      e.kind = engine::InputEvent::Kind::FocusLost;
      engine::apply_input_event(game_, mapping_, e);
    }
  }

  // Where on screen the interface points the player at the objective: its
  // marker over it, or the arrow at the screen's edge. Seen from the stick,
  // up is ahead.
  bool objective_on_screen(Vec2* at) {
    if (!hud_) hud_ = find_component("HudObjective");
    engine::Component* hud = hud_.get();
    if (!hud) return false;
    const auto& screen = game_.service<engine::Screen>();
    for (const char* field : {"marker", "edgeArrow"}) {
      const Json path = field_of(*hud, field);
      if (!path.is_string()) continue;
      engine::GameObject* o = game_.find_by_path(path.get<std::string>());
      if (!o || !o->active_in_hierarchy()) continue;
      const auto* rt = o->get_component<engine::RectTransform>();
      if (!rt) continue;
      // From the screen's middle, where the soldier stands, to the marker,
      // laid onto the stick.
      *at = rt->screen_rect().center() - screen.size() * 0.5f;
      return true;
    }
    return false;
  }

  // ---- invariants ----------------------------------------------------------

  float lowest_ground() {
    float lowest = std::numeric_limits<float>::infinity();
    for (engine::GameObject* root : game_.roots())
      for (engine::Collider* c : root->get_components_in_children<engine::Collider>()) {
        engine::GameObject& o = c->game_object();
        if (o.get_component<engine::RigidBody>()) continue;  // only what stands still
        lowest = std::min(lowest, o.transform().position().y);
      }
    return std::isfinite(lowest) ? lowest : 0;
  }

  void breach(std::string what) {
    if (!report_.breach.empty()) return;
    std::ostringstream s;
    s << what << " (level " << options_.level << ", seed " << options_.seed << ", frame "
      << game_.clock().frame_count() << ", " << game_.clock().real_time() << " s)";
    report_.breach = s.str();
  }

  void check() {
    bool any_control = false;
    for (engine::GameObject* root : game_.roots()) {
      check_object(*root);
      if (!report_.breach.empty()) return;
    }
    // A way to act: a control on screen, or a fade running (looked at every
    // tenth frame: the walk of the widgets is the monkey's dearest check).
    const double now = game_.clock().real_time();
    const auto* fade = game_.find_service<engine::FadeLayer>();
    any_control = report_.frames % 10 != 0 || (fade && fade->busy()) || !controls().empty();
    if (any_control) {
      stuck_since_ = now;
    } else if (now - stuck_since_ > Monkey::kStuckSeconds) {
      breach("the player has had no way to act for " +
             std::to_string(static_cast<int>(now - stuck_since_)) + " s");
      return;
    }
    if (!timer_) {
      timer_ = find_component("Timer");
      last_time_left_ = std::numeric_limits<double>::quiet_NaN();
    }
    if (engine::Component* timer = timer_.get()) {
      const Json left = field_of(*timer, "timeLeft");
      if (left.is_number()) {
        const double t = left.get<double>();
        // Set anew (more time granted, the countdown started) is a jump to a
        // longer time; any other rise runs it backwards.
        if (std::isfinite(last_time_left_) && t > last_time_left_ && t - last_time_left_ < 1)
          breach("the countdown ran backwards from " + std::to_string(last_time_left_) + " to " +
                 std::to_string(t));
        last_time_left_ = t;
      }
    }
    if (const int cash = game_.settings().get("Cash"); cash < 0)
      breach("cash went negative: " + std::to_string(cash));
    if (report_.frames % 500 == 0 && game_.has_data_folder()) {
      engine::SettingsStore on_disk(game_.settings().folder(), engine::SettingsStore::OnDisk{});
      if (std::filesystem::exists(on_disk.file_path()) &&
          on_disk.source() != engine::SettingsStore::Source::Main)
        breach("the progress file on disk does not open as the main copy");
    }
  }

  void check_object(const engine::GameObject& o) {
    if (o.removal_pending()) return;
    // A value that is not finite anywhere up the tree shows in some
    // object's own local pose, which is cheap to read.
    const engine::Transform& t = o.transform();
    const engine::Quat& r = t.local_rotation();
    if (!finite(t.local_position()) || !finite(t.local_scale()) ||
        !(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w))) {
      breach("object \"" + o.path() + "\" has a pose that is not finite");
      return;
    }
    if (const auto* body = o.get_component<engine::RigidBody>(); body && body->is_live()) {
      if (!finite(body->velocity()) || !finite(body->angular_velocity())) {
        breach("the body of \"" + o.path() + "\" has a velocity that is not finite");
        return;
      }
      if (o.active_in_hierarchy() && t.position().y < lowest_ground_ - Monkey::kFallMargin) {
        std::ostringstream s;
        s << "\"" << o.path() << "\" fell out of the world (y " << t.position().y
          << ", the lowest ground at " << lowest_ground_ << ")";
        breach(s.str());
        return;
      }
    }
    for (const engine::GameObject* child : o.children()) check_object(*child);
  }

  const MonkeyOptions& options_;
  std::ostream& log_;
  engine::Engine game_;
  engine::RandomGenerator rng_;
  engine::InputRecorder& recorder_;
  engine::InputMapping mapping_;
  std::filesystem::path map_file_;
  std::vector<Gesture> gestures_;
  MonkeyReport report_;
  double ended_at_ = -1;
  double stuck_since_ = 0;
  double last_time_left_ = 0;
  float lowest_ground_ = 0;
  engine::Ref<engine::Component> timer_, ui_, hud_;
  std::vector<std::pair<std::string, double>> recent_clicks_;  // the last 3 s: button, when
  std::map<std::string, int> clicks_;                          // by button
  std::map<std::string, int> plays_ended_;  // by button: plays that ended just after its click
  std::map<std::string, int> pauses_;       // by button: the game stopped just after its click
  int end_seen_ = 0;                        // this play's end panel: 1 won, -1 lost, 0 none
  long rss_after_restarts_ = 0;             // the level's countdown and interface
};

}  // namespace

MonkeyReport Monkey::run(const MonkeyOptions& options, std::ostream& log) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "mission-game-monkey-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the store");
  const std::filesystem::path data_dir = pattern;
  MonkeyReport report;
  {
    MonkeyRun run(options, log, data_dir);
    report = run.run();
  }
  std::error_code ec;
  std::filesystem::remove_all(data_dir, ec);
  return report;
}

}  // namespace app
