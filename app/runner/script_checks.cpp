// The checks a script passes before a step runs: the keys each kind takes,
// the one kind a step names, and its numbers and arguments as the engine
// takes them.

#include <cmath>
#include <limits>
#include <sstream>

#include "app/runner/runner_internal.h"
#include "platform/data/registry.h"

namespace app::runner {

// Gives the keys a step may carry besides the one that names its kind. An empty set means no
// others, while a kind with no entry is not checked at all, and list() prints its keys as null. So
// a kind added with add_step needs an entry here for its keys to be checked. An option must not
// share its name with a registered step kind, or kind_of would find two kinds in one step.
const KeyLists& step_options() {
  static const KeyLists k = {{"set_keys", {}},
                             {"platform", {}},
                             {"load", {"expect_error"}},
                             {"frames", {"dt"}},
                             {"seconds", {"dt"}},
                             {"time_scale", {}},
                             {"click", {}},
                             {"slider", {"value"}},
                             {"drag", {"delta", "steps", "reference"}},
                             {"axis", {"value"}},
                             {"hold", {}},
                             {"release", {}},
                             {"press", {}},
                             {"move", {"position"}},
                             {"call", {"component", "op", "arg", "args", "print"}},
                             {"message", {"op", "arg"}},
                             {"host", {}},
                             {"set", {"component", "name", "value"}},
                             {"remove", {}},
                             {"detach", {}},
                             {"touch", {"finger", "offset", "reference"}},
                             {"lift", {}},
                             {"wait_until", {"timeout", "dt", "else"}},
                             {"activate", {}},
                             {"deactivate", {}},
                             {"place", {"position", "rotation", "local"}},
                             {"spawn", {"position", "rotation", "parent", "name"}},
                             {"clear_log", {}},
                             {"clear_host", {}},
                             {"clear_audio", {}},
                             {"seed", {}},
                             {"screen", {"dpi", "safe"}},
                             {"events", {}},
                             {"input_map", {}},
                             {"digest", {"at", "final"}},
                             {"screenshot", {}},
                             {"print", {}}};
  return k;
}

// Kinds in neither list are refused both before and after the scene starts, so a new kind is
// barred from touch-only runs until it is added here. "seed", for example, passes while
// scene_started is false and is refused once it is true.
bool touch_only_allows(const std::string& kind, bool scene_started) {
  // What a finger on the glass does, time passing, and looking on.
  static const std::set<std::string> fingers = {
      "click",      "slider", "drag",       "touch",     "lift",       "frames",     "seconds",
      "wait_until", "print",  "screenshot", "clear_log", "clear_host", "clear_audio"};
  // The phone as it comes to the game: its stored progress, kind, host and screen.
  static const std::set<std::string> device = {"set_keys", "platform", "host", "seed", "screen"};
  return fingers.count(kind) > 0 || (!scene_started && device.count(kind) > 0);
}

// Applies to the object form only: run_step takes a plain text such as "time" as the printer's
// name without coming through here.
const KeyLists& print_options() {
  static const KeyLists k = {{"input", {}},
                             {"key", {}},
                             {"field", {"component", "name"}},
                             {"active", {}},
                             {"text", {}},
                             {"audio", {}},
                             {"time", {}},
                             {"log", {}},
                             {"scene", {}},
                             {"host", {}},
                             {"saved", {}},
                             {"transform", {}},
                             {"enabled", {"component"}},
                             {"object", {}},
                             {"exists", {}},
                             {"count", {}},
                             {"copies", {}},
                             {"animator", {}},
                             {"particles", {}},
                             {"fade", {}},
                             {"app", {}},
                             {"pressable", {}},
                             {"layout", {}},
                             {"digest", {}}};
  return k;
}

namespace {

// Works for both registries because it only asks whether a key is in the map. An empty result
// means no kind was named, and the caller words that error. For {"click": "Canvas/Pause", "dt": 1}
// it finds "click", then throws because "dt" is not among that kind's options.
template <class Map>
std::string kind_of(const Json& obj, const Map& kinds, const KeyLists& options, const char* what) {
  std::vector<std::string> found;
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (kinds.count(it.key())) found.push_back(it.key());
  // "print" is a step of its own, or an option of a step that names its kind
  // ({"call": ..., "print": true}).
  if (found.empty() && std::string(what) == "step" && obj.contains("print")) return "print";
  if (found.empty()) return {};
  // Two kinds in one object are refused, not ranked, since running either one would silently drop
  // the other.
  if (found.size() > 1)
    throw ScriptError(std::string("one ") + what + " names two kinds, \"" + found[0] + "\" and \"" +
                      found[1] + "\"");
  const std::string& kind = found.front();
  // The kind's own key is not in its option set, so the loop has to let it through separately.
  if (const auto known = options.find(kind); known != options.end())
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (it.key() != kind && !known->second.count(it.key()))
        throw ScriptError("unknown key \"" + it.key() + "\" in a \"" + kind + "\" " + what);
  return kind;
}

}  // namespace

// May return "print" without a registered step of that name; run_step deals with that kind before
// it looks in steps().
std::string step_kind(const Json& obj, const std::map<std::string, ScenarioRunner::Step>& kinds) {
  return kind_of(obj, kinds, step_options(), "step");
}

// The fallback to "print" does not apply here, so an object that names no printer gives an empty
// string, which run_step then looks up like any other name.
std::string print_kind(const Json& obj,
                       const std::map<std::string, ScenarioRunner::Printer>& kinds) {
  return kind_of(obj, kinds, print_options(), "print");
}

// Tests the range before converting, so the result needs no further check against `lo` and `hi`.
std::int64_t whole_in(const Json& v, const char* key, std::int64_t lo, std::int64_t hi) {
  if (!engine::json_integer_in(v, lo, hi))
    throw ScriptError(std::string("\"") + key + "\" must be a whole number from " +
                      std::to_string(lo) + " to " + std::to_string(hi));
  // The JSON library keeps non-negative integers it parses as unsigned, so the value is read in
  // its own type. The cast cannot wrap, because the value is at most `hi`, itself a signed 64-bit
  // number.
  return v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                                : v.get<std::int64_t>();
}

// Both limits are included. A value that is not a number becomes NaN, so it fails the same test
// and gets the same message as one out of range.
float float_in(const Json& v, const char* key, float lo, float hi) {
  const float f = v.is_number() ? v.get<float>() : std::nanf("");
  // The negated form matters: NaN makes both comparisons false and is refused, whereas `f < lo ||
  // f > hi` would let it pass.
  if (!(f >= lo && f <= hi)) {
    std::ostringstream range;
    // A stream writes a limit such as 0.02 as "0.02", where std::to_string would give "0.020000".
    range << lo << " to " << hi;
    throw ScriptError(std::string("\"") + key + "\" must be a number from " + range.str());
  }
  return f;
}

// The limits are the largest finite floats of either sign, so infinity and NaN are refused.
float finite_float(const Json& v, const char* key) {
  constexpr float kMax = std::numeric_limits<float>::max();
  return float_in(v, key, -kMax, kMax);
}

// Without "dt" a frame lasts 0.02 seconds, so 50 frames make one second. Zero is tested as a
// double, before narrowing, so a tiny value such as 1e-60 is not taken for a frame of length 0 but
// goes on to the range check.
float dt_of(const Json& step) {
  const auto it = step.find("dt");
  if (it == step.end()) return 0.02f;
  // A frame of length 0 runs every phase without advancing time.
  if (it->is_number() && it->get<double>() == 0) return 0.0f;
  return float_in(*it, "dt", kMinDt, kMaxDt);
}

// Checks only that the value is text; whether the path leads anywhere, even an empty one, is left
// to the lookup.
std::string path_arg(const Json& step, const char* key) {
  const Json& v = ScenarioRunner::need(step, key);
  if (!v.is_string()) throw ScriptError(std::string("\"") + key + "\" must be an object path");
  return v.get<std::string>();
}

// `what` completes the error message: prefab_arg passes "a template name", which reads as "must be
// a template name". Empty text is refused here, unlike in path_arg.
std::string name_arg(const Json& step, const char* key, const char* what) {
  const Json& v = ScenarioRunner::need(step, key);
  if (!v.is_string() || v.get<std::string>().empty())
    throw ScriptError(std::string("\"") + key + "\" must be " + what);
  return v.get<std::string>();
}

// Whole numbers are accepted as well, so [0, 0, 5] is valid. An error in one element names the
// key, not the element's position.
engine::Vec3 vec3_arg(const Json& step, const char* key) {
  const Json& v = ScenarioRunner::need(step, key);
  if (!v.is_array() || v.size() != 3)
    throw ScriptError(std::string("\"") + key + "\" must be a list of 3 numbers");
  return {finite_float(v[0], key), finite_float(v[1], key), finite_float(v[2], key)};
}

// An absent flag is false, but one that is present must be a real boolean: 0, "true" and null all
// throw.
bool flag_arg(const Json& step, const char* key) {
  const auto it = step.find(key);
  if (it == step.end()) return false;
  if (!it->is_boolean()) throw ScriptError(std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

// Does not go through need(): on a const Json, operator[] requires the key to exist, so call this
// only with a key known to be in the step, such as the one that named its kind.
std::string input_name(const Json& step, const char* key) {
  const Json& v = step[key];
  if (!v.is_string() || v.get<std::string>().empty())
    throw ScriptError(std::string("\"") + key + "\" must be a virtual input name");
  return v.get<std::string>();
}

// "arg" is optional, and leaving it out gives a default Arg. An explicit null is not the same as
// absence: it goes to read_arg like any other value. Its LoadError becomes a ScriptError that
// names the key.
engine::Arg arg_of(const Json& step) {
  const auto it = step.find("arg");
  if (it == step.end()) return {};
  try {
    return engine::read_arg(*it);
  } catch (const engine::LoadError& e) {
    throw ScriptError(std::string("\"arg\": ") + e.what());
  }
}

}  // namespace app::runner
