// Replaying a recorded session (platform/input/input_recorder.h): the seed
// and the screen it began with, the device events it fed the engine before
// each frame, and the state digests it checks against.

#include <sstream>
#include <string>

#include "app/runner/runner_internal.h"
#include "platform/data/state_digest.h"
#include "platform/input/input_event.h"
#include "platform/input/input_mapping.h"
#include "platform/math/random.h"
#include "platform/ui/screen.h"

namespace app::runner {

namespace {

// The input map a recorded session's keys went through: the one the
// recording carries, or else the desktop's from the run's assets.
class ReplayInput : public engine::Subsystem {
 public:
  explicit ReplayInput(engine::Engine& e) : engine_(e) {}
  void set_mapping(const Json& doc) {
    const std::string error = mapping_.parse(doc);
    if (!error.empty()) throw ScriptError("\"input_map\": " + error);
    loaded_ = true;
  }
  engine::InputMapping& mapping() {
    if (!loaded_) {
      loaded_ = true;
      const std::string error = mapping_.load_file(engine_.assets_dir() / "input" / "desktop.json");
      if (!error.empty()) throw ScriptError(error);
    }
    return mapping_;
  }

  double last_matched = 0;  // real time of the last digest that matched

 private:
  engine::Engine& engine_;
  engine::InputMapping mapping_;
  bool loaded_ = false;
};

std::string hex_digest(const Json& v) {
  if (!v.is_string() || v.get<std::string>().size() != 16 ||
      v.get<std::string>().find_first_not_of("0123456789abcdef") != std::string::npos)
    throw ScriptError("\"digest\" must be 16 hex digits");
  return v.get<std::string>();
}

}  // namespace

void register_replay_steps() {
  auto& s = steps();
  s["seed"] = [](ScenarioRunner&, const Json& step) {
    engine::Random::seed(
        static_cast<std::uint64_t>(whole_in(step["seed"], "seed", 0, std::int64_t{1} << 53)));
  };
  // {"screen": [2400, 1080], "dpi": 401, "safe": [0, 0, 0, 0]}: the
  // screen's size in pixels, and the display's density and safe area where
  // it reports them (a recording's first screen, or a phone's shape).
  s["screen"] = [](ScenarioRunner& r, const Json& step) {
    engine::InputEvent e;
    try {
      e = engine::input_event_from_json(step);
    } catch (const engine::LoadError& error) {
      throw ScriptError(error.what());
    }
    engine::Screen& screen = r.engine().service<engine::Screen>();
    screen.set_size(static_cast<int>(e.value.x), static_cast<int>(e.value.y));
    screen.set_dpi(e.amount);
    screen.set_safe_insets(e.insets.x, e.insets.y, e.insets.z, e.insets.w);
  };
  s["input_map"] = [](ScenarioRunner& r, const Json& step) {
    r.engine().service<ReplayInput>().set_mapping(step["input_map"]);
  };
  s["events"] = [](ScenarioRunner& r, const Json& step) {
    const Json& list = step["events"];
    if (!list.is_array()) throw ScriptError("\"events\" must be a list of input events");
    std::vector<engine::InputEvent> events;
    events.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      try {
        events.push_back(engine::input_event_from_json(list[i]));
      } catch (const engine::LoadError& e) {
        throw ScriptError("event " + std::to_string(i + 1) + ": " + e.what());
      }
    }
    engine::InputMapping& mapping = r.engine().service<ReplayInput>().mapping();
    for (const engine::InputEvent& e : events) engine::apply_input_event(r.engine(), mapping, e);
  };
  // Checks the state against a recorded digest. The first that differs ends
  // the replay, naming the second at which it departed.
  s["digest"] = [](ScenarioRunner& r, const Json& step) {
    const std::string expected = hex_digest(step["digest"]);
    const double at = step.contains("at") ? float_in(step["at"], "at", 0, 1e9f) : 0;
    const bool final = step.contains("final") && flag_arg(step, "final");
    ReplayInput& replay = r.engine().service<ReplayInput>();
    if (engine::state_digest(r.engine()) == expected) {
      replay.last_matched = at;
      return;
    }
    std::ostringstream where;
    where << "the replay departed from the recording between " << replay.last_matched << " s and "
          << at << " s of real time: the state " << (final ? "at its end" : "there") << " (frame "
          << r.engine().clock().frame_count() << ") differs from the recorded one";
    throw ScriptError(where.str());
  };

  printers()["digest"] = [](ScenarioRunner& r, const Json&) {
    return Json{{"digest", engine::state_digest(r.engine())},
                {"time", r.engine().clock().time()},
                {"frame", r.engine().clock().frame_count()}};
  };
}

}  // namespace app::runner
