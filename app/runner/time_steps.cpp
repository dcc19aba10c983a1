// Time: frames of a given length, game seconds, the time scale, and waits
// for a condition.

#include <cmath>
#include <sstream>

#include "app/runner/runner_internal.h"
#include "platform/data/settings_store.h"
#include "platform/ui/widget_driver.h"

namespace app::runner {

namespace {

// The value a waited-for condition reads now, and its description for the
// time-out line.
Json condition_value(ScenarioRunner& r, const Json& what, std::string* label) {
  if (what.contains("field")) {
    engine::Component& c = component_at(r.engine(), what, "field");
    const Json& name = ScenarioRunner::need(what, "name");
    if (!name.is_string()) throw ScriptError("\"name\" must be a field name");
    *label = what["field"].get<std::string>() + " " + what["component"].get<std::string>() + "." +
             name.get<std::string>();
    return field_value(c, name.get<std::string>());
  }
  if (what.contains("active")) {
    const std::string path = path_arg(what, "active");
    *label = "active " + path;
    return ScenarioRunner::object_at(r.engine(), path).active_in_hierarchy();
  }
  if (what.contains("exists")) {
    const std::string path = path_arg(what, "exists");
    *label = "exists " + path;
    return exists_at(r.engine(), path);
  }
  if (what.contains("pressable")) {
    const std::string path = path_arg(what, "pressable");
    *label = "pressable " + path;
    return engine::WidgetDriver::why_not_pressable(r.engine(), path).empty();
  }
  if (what.contains("key")) {
    const Json& key = what["key"];
    if (!key.is_string()) throw ScriptError("\"key\" must be a stored key name");
    *label = "key " + key.get<std::string>();
    return r.engine().settings().get(key.get<std::string>());
  }
  throw ScriptError(
      "\"wait_until\" needs a \"field\", \"active\", \"exists\", \"pressable\" or \"key\" "
      "condition");
}

bool condition_holds(const Json& value, const Json& what) {
  if (what.contains("equals")) return value == what["equals"];
  const Json& least = what["at_least"];
  return value.is_number() && value.get<double>() >= least.get<double>();
}

}  // namespace

void register_time_steps() {
  auto& s = steps();
  s["frames"] = [](ScenarioRunner& r, const Json& step) {
    const auto n = whole_in(step["frames"], "frames", 0, kMaxFrames);
    r.engine().run_frames(static_cast<int>(n), dt_of(step));
  };
  // Runs as many frames of `dt` as the seconds need (a part of a frame
  // counts as a whole one). The frames are counted from the numbers the
  // script wrote, so that 20000 s of 0.02 s is 1,000,000 frames although a
  // float holds 0.02 a little below.
  s["seconds"] = [](ScenarioRunner& r, const Json& step) {
    const Json& n = step["seconds"];
    const float dt = dt_of(step);
    // Frames of length 0 would never add up to any time.
    if (dt <= 0 && n.is_number() && n.get<double>() > 0)
      throw ScriptError("\"dt\" of \"seconds\" must be above 0");
    const double written_dt = step.contains("dt") ? step["dt"].get<double>() : 0.02;
    double frames = 0;
    if (n.is_number() && n.get<double>() > 0 && dt > 0) {
      const double ratio = n.get<double>() / written_dt;
      frames = std::ceil(ratio - ratio * 1e-9);
    }
    if (!n.is_number() || !(n.get<double>() >= 0 && frames <= static_cast<double>(kMaxFrames))) {
      std::ostringstream what;
      what.precision(15);
      what << "\"seconds\" must be a number from 0 to "
           << static_cast<double>(kMaxFrames) * written_dt << " (" << kMaxFrames << " frames of "
           << written_dt << " s)";
      throw ScriptError(what.str());
    }
    r.engine().run_frames(static_cast<int>(frames), dt);
  };
  s["time_scale"] = [](ScenarioRunner& r, const Json& step) {
    r.engine().clock().set_time_scale(
        float_in(step["time_scale"], "time_scale", 0, static_cast<float>(kMaxTimeScale)));
  };
  // {"wait_until": {"key": "Cash", "at_least": 500}, "timeout": 5, "dt": 0.02}
  s["wait_until"] = [](ScenarioRunner& r, const Json& step) {
    const Json& what = step["wait_until"];
    if (!what.is_object()) throw ScriptError("\"wait_until\" must be a condition object");
    if (what.contains("equals") == what.contains("at_least"))
      throw ScriptError("\"wait_until\" needs one of \"equals\" and \"at_least\"");
    if (what.contains("at_least") && !what["at_least"].is_number())
      throw ScriptError("\"at_least\" must be a number");
    const Json& timeout = ScenarioRunner::need(step, "timeout");
    if (!timeout.is_number() || timeout.get<double>() <= 0)
      throw ScriptError("\"timeout\" must be a positive number of game seconds");
    const float dt = dt_of(step);
    if (dt <= 0) throw ScriptError("\"dt\" of a wait must be above 0");
    // "else": "continue" goes on when the time runs out, and says how the
    // wait ended, so that a script's reader can branch on it.
    bool go_on = false;
    if (const auto it = step.find("else"); it != step.end()) {
      if (*it != "continue" && *it != "fail")
        throw ScriptError("\"else\" of a wait must be \"continue\" or \"fail\"");
      go_on = *it == "continue";
    }
    engine::Clock& clock = r.engine().clock();
    const double until = clock.time() + timeout.get<double>();
    // Game time may crawl (slow motion) or stand still (paused): give up
    // after as many frames as a hundredth of the speed would need.
    const double frame_budget = std::ceil(timeout.get<double>() / dt) * 100 + 100;
    std::string label;
    for (double frames = 0;; ++frames) {
      const Json value = condition_value(r, what, &label);
      const bool held = condition_holds(value, what);
      const bool out_of_time = !held && (clock.time() >= until || frames >= frame_budget);
      if (go_on && (held || out_of_time)) {
        r.emit(
            Json{{"wait_until", label}, {"held", held}, {"value", value}, {"time", clock.time()}});
        return;
      }
      if (held) return;
      if (out_of_time)
        throw ScriptError("wait_until timed out after " + timeout.dump() +
                          " game seconds: " + label + " is " + value.dump());
      r.engine().step(dt);
    }
  };
}

}  // namespace app::runner
