/*
 * Turns the JSON form of an animation state model into an AnimatorController and back again.
 * Reading takes the listed parameters first, then the base layer, then the further layers, all
 * through one ControllerReader, so the layers share one set of parameter, clip and part indices.
 * Names become vector indices as they are read and the writer looks the names up again, so
 * reordering those vectors afterwards would redirect states, blends and conditions. A faulty entry
 * throws LoadError with its path in front, and nothing is returned. The field codec at the end
 * supplies the engine's clip library for clips not described inline.
 */
#include "platform/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/engine.h"

namespace engine {

namespace {

// Being noreturn lets parse_type end on a call to this without a return value. `where` is a path
// such as "layers[0].states[2].speed", built up by the callers as they descend.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw LoadError(where + ": " + what);
}

// Keys of `j` must all be in `known`: a misspelt key is a designer's slip
// that would otherwise be silently ignored.
void check_keys(JsonView j, const std::string& where, std::initializer_list<const char*> known) {
  if (!j.is_object()) fail(where, "expected an object, got " + detail::json_type_name(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
      fail(where, "unknown key \"" + std::string(it.key()) + "\"");
  }
}

// An absent key gives `fallback` without any check, so callers that need the key test contains()
// themselves. A bad value is thrown again with the key's path put in front of the message.
float get_float(JsonView j, const char* key, float fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  try {
    return detail::read_float(j[key]);
  } catch (const LoadError& e) {
    fail(where + "." + key, e.what());
  }
}

// Strict about type: a number such as 0 or 1 is refused rather than converted.
bool get_bool(JsonView j, const char* key, bool fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_boolean()) fail(where + "." + key, "expected true or false");
  return j[key].get<bool>();
}

// Absent, of another type and empty all give the same error, so a returned name is never empty.
std::string get_string(JsonView j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
    fail(where + "." + key, "expected a non-empty string");
  return j[key].get<std::string>();
}

JsonView get_list(JsonView j, const char* key, const std::string& where) {
  // Static so that the view returned for an absent key still refers to a living list after the
  // call.
  static const Json empty = Json::array();
  if (!j.contains(key)) return empty;
  if (!j[key].is_array()) fail(where + "." + key, "expected a list");
  return j[key];
}

AnimatorParameterType parse_type(const std::string& s, const std::string& where) {
  if (s == "float") return AnimatorParameterType::Float;
  if (s == "int") return AnimatorParameterType::Int;
  if (s == "bool") return AnimatorParameterType::Bool;
  if (s == "trigger") return AnimatorParameterType::Trigger;
  fail(where, "unknown parameter type \"" + s + "\" (float, int, bool or trigger)");
}

struct ModeInfo {
  const char* name;
  AnimatorConditionMode mode;
  // The type an unlisted parameter is given when a condition with this mode is the first to name
  // it.
  AnimatorParameterType implied;
};
// "true" and "trigger" share the mode True and differ only in the implied type, which is how
// read_layer tells them apart later. mode_name is the reverse of this table and must be kept in
// step with it.
constexpr ModeInfo kModes[] = {
    {"true", AnimatorConditionMode::True, AnimatorParameterType::Bool},
    {"false", AnimatorConditionMode::False, AnimatorParameterType::Bool},
    {"trigger", AnimatorConditionMode::True, AnimatorParameterType::Trigger},
    {"greater", AnimatorConditionMode::Greater, AnimatorParameterType::Float},
    {"less", AnimatorConditionMode::Less, AnimatorParameterType::Float},
    {"equals", AnimatorConditionMode::Equals, AnimatorParameterType::Int},
    {"notEqual", AnimatorConditionMode::NotEqual, AnimatorParameterType::Int},
};

// Decides by the parameter's actual type, which may differ from the one the mode implies.
// `trigger_mode` is set when the scene said "trigger": a bool refuses that word, while a trigger
// takes both "trigger" and "true". Floats have no equality tests; ints take all four comparisons.
bool mode_fits(AnimatorConditionMode mode, AnimatorParameterType type, bool trigger_mode) {
  using M = AnimatorConditionMode;
  using T = AnimatorParameterType;
  switch (type) {
    case T::Trigger:
      return mode == M::True;
    case T::Bool:
      return !trigger_mode && (mode == M::True || mode == M::False);
    case T::Float:
      return mode == M::Greater || mode == M::Less;
    case T::Int:
      return mode == M::Greater || mode == M::Less || mode == M::Equals || mode == M::NotEqual;
  }
  return false;
}

// The stored mode no longer says whether the scene wrote "true" or "trigger", so the parameter's
// type decides. A "true" condition on a trigger is therefore written back as "trigger", which
// reads to the same condition.
const char* mode_name(const AnimatorCondition& c, AnimatorParameterType type) {
  switch (c.mode) {
    case AnimatorConditionMode::True:
      return type == AnimatorParameterType::Trigger ? "trigger" : "true";
    case AnimatorConditionMode::False:
      return "false";
    case AnimatorConditionMode::Greater:
      return "greater";
    case AnimatorConditionMode::Less:
      return "less";
    case AnimatorConditionMode::Equals:
      return "equals";
    case AnimatorConditionMode::NotEqual:
      return "notEqual";
  }
  return "true";
}

}  // namespace

// These spellings must match those parse_type accepts, since the writer stores them in the scene
// and they are read back through it.
const char* parameter_type_name(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "float";
}

// Searches the base layer's states only; a name found just in a further layer gives -1. read_layer
// has its own lookup for that reason.
int AnimatorController::find_state(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::find_parameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Gives -1 when absent. ControllerReader::clip relies on this to load each clip once however many
// states name it.
int AnimatorController::find_clip(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Reading one controller: the parameters and clips found so far, shared by
// every layer.
class ControllerReader {
 public:
  // Holds references to the controller and the clip source, so both must outlive the reader.
  ControllerReader(AnimatorController& c, JsonView inline_clips, const ClipSource& source)
      : c_(c), inline_clips_(inline_clips), source_(source) {}

  void read_layer(JsonView j, const std::string& prefix, bool base,
                  std::vector<AnimatorStateDef>& states,
                  std::vector<AnimatorTransition>& transitions, int& default_state);

 private:
  int parameter(const std::string& name, AnimatorParameterType implied);
  int clip(const std::string& name, const std::string& where);
  AnimatorMotion motion(JsonView j, const std::string& where, int depth);

  AnimatorController& c_;
  JsonView inline_clips_;
  const ClipSource& source_;
};

// `implied` matters only when the name is new; a known parameter keeps its type and the caller
// must check that it fits. The first use fixes the type: if "less" first names an unlisted "Speed"
// it becomes a float, and a later "equals" on it is an error. An index is returned because a
// reference would dangle once the vector grows.
int ControllerReader::parameter(const std::string& name, AnimatorParameterType implied) {
  int index = c_.find_parameter(name);
  if (index < 0) {
    c_.parameters.push_back({name, implied, 0});
    index = static_cast<int>(c_.parameters.size()) - 1;
  }
  return index;
}

// Gives the index of a clip, loading it on first use. The controller's own clips are tried before
// the source, so an inline clip hides one of the same name from the source.
int ControllerReader::clip(const std::string& name, const std::string& where) {
  if (const int found = c_.find_clip(name); found >= 0) return found;
  ControllerClip cc;
  cc.name = name;
  if (inline_clips_.is_object() && inline_clips_.contains(name)) {
    cc.inline_clip = true;
    try {
      cc.clip = std::make_shared<const AnimationClip>(read_animation_clip(inline_clips_[name]));
    } catch (const LoadError& e) {
      // A faulty inline clip is reported at its own entry under "clips", whereas one from the
      // source is reported at the motion that named it.
      fail("clips." + name, e.what());
    }
  } else if (source_) {
    try {
      cc.clip = source_(name);
    } catch (const LoadError& e) {
      fail(where, e.what());
    }
  } else {
    fail(where, "no clip \"" + name + "\"");
  }
  // Maps each track to a part shared by all the clips, adding paths not seen before. With parts
  // {"Hips", "Arm"}, a clip with tracks "Arm" and "Leg" gets track_parts {1, 2} and "Leg" joins
  // the list as part 2.
  for (const ClipTrack& t : cc.clip->tracks) {
    auto it = std::find(c_.parts.begin(), c_.parts.end(), t.path);
    if (it == c_.parts.end()) {
      c_.parts.push_back(t.path);
      // push_back may move the vector's storage, which would leave the old iterator dangling.
      it = c_.parts.end() - 1;
    }
    cc.track_parts.push_back(static_cast<int>(it - c_.parts.begin()));
  }
  c_.clips.push_back(std::move(cc));
  return static_cast<int>(c_.clips.size()) - 1;
}

// Reads a clip name or a blend, calling itself for the motion at each point. `depth` counts the
// blends around this one and starts at 0 for a state's own motion.
AnimatorMotion ControllerReader::motion(JsonView j, const std::string& where, int depth) {
  // Blends of blends of blends are already more than a figure needs.
  constexpr int kMaxBlendDepth = 4;
  AnimatorMotion m;
  if (j.is_string() && !j.get<std::string>().empty()) {
    m.clip = clip(j.get<std::string>(), where);
    return m;
  }
  check_keys(j, where, {"blend", "points"});
  // Tested after the clip name case, so blends may nest four deep (depths 0 to 3) and the
  // innermost may still name clips at depth 4.
  if (depth >= kMaxBlendDepth) fail(where, "blends nested too deep");
  const std::string name = get_string(j, "blend", where);
  // An unlisted blend parameter is made a float, but one already known as an int is accepted too.
  m.parameter = parameter(name, AnimatorParameterType::Float);
  if (c_.parameters[m.parameter].type != AnimatorParameterType::Float &&
      c_.parameters[m.parameter].type != AnimatorParameterType::Int)
    fail(where + ".blend", "a blend needs a float parameter, \"" + name + "\" is " +
                               parameter_type_name(c_.parameters[m.parameter].type));
  const JsonView points = get_list(j, "points", where);
  // read_layer follows the first motion of each blend down to a clip, so a blend must not be
  // empty.
  if (points.empty()) fail(where + ".points", "a blend needs at least one point");
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string pw = where + ".points[" + std::to_string(i) + "]";
    check_keys(points[i], pw, {"at", "motion"});
    // Checked here because get_float would quietly take a missing "at" as 0.
    if (!points[i].contains("at")) fail(pw + ".at", "expected a number");
    const float at = get_float(points[i], "at", 0, pw);
    // Equal values are refused as well as falling ones, so neighbouring points always have a gap
    // between them: 0, 0.5, 0.5 fails at points[2]. Written as a negation so that a NaN fails too.
    if (!m.points.empty() && !(at > m.points.back()))
      fail(pw + ".at",
           "points must rise: " + std::to_string(at) + " after " + std::to_string(m.points.back()));
    if (!points[i].contains("motion")) fail(pw + ".motion", "expected a clip name or a blend");
    // points and motions grow together: entry i of one belongs to entry i of the other.
    m.points.push_back(at);
    m.motions.push_back(motion(points[i]["motion"], pw + ".motion", depth + 1));
  }
  return m;
}

// Appends one layer's states and transitions to the given vectors. All states are read before any
// transition, so a transition may name a state listed anywhere in the layer. `prefix` goes in
// front of error paths and is empty for the base layer.
void ControllerReader::read_layer(JsonView j, const std::string& prefix, bool base,
                                  std::vector<AnimatorStateDef>& out_states,
                                  std::vector<AnimatorTransition>& out_transitions,
                                  int& default_state) {
  // Drops the prefix's trailing dot, so "layers[0]." becomes "layers[0]". The base layer has no
  // prefix to cut and is called "controller".
  const std::string owner = base ? "controller" : prefix.substr(0, prefix.size() - 1);
  const JsonView states = get_list(j, "states", owner);
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string where = prefix + "states[" + std::to_string(i) + "]";
    const JsonView s = states[i];
    // The locomotion keys are unknown in further layers, so the reads of them below fall back to
    // their defaults there: no locomotion and zero speeds.
    if (base)
      check_keys(s, where,
                 {"name", "length", "speed", "loop", "locomotion", "walkSpeed", "runSpeed",
                  "turnSpeed", "events", "motion"});
    else
      check_keys(s, where, {"name", "length", "speed", "loop", "events", "motion"});
    AnimatorStateDef st;
    st.name = get_string(s, "name", where);
    // Names need to be unique within a layer only; two layers may both have an "Idle".
    for (const AnimatorStateDef& other : out_states)
      if (other.name == st.name) fail(where, "state \"" + st.name + "\" listed twice");
    st.length = get_float(s, "length", 1, where);
    if (!(st.length > 0)) fail(where + ".length", "must be greater than 0");
    st.speed = get_float(s, "speed", 1, where);
    if (st.speed < 0) fail(where + ".speed", "must not be negative");
    st.loop = get_bool(s, "loop", true, where);
    st.locomotion = get_bool(s, "locomotion", false, where);
    st.walk_speed = get_float(s, "walkSpeed", 0, where);
    // Without "runSpeed" the state runs at its walking speed: "walkSpeed" 1.6 alone gives 1.6 for
    // both.
    st.run_speed = get_float(s, "runSpeed", st.walk_speed, where);
    st.turn_speed = get_float(s, "turnSpeed", 0, where);
    const JsonView events = get_list(s, "events", where);
    for (std::size_t k = 0; k < events.size(); ++k) {
      const std::string ew = where + ".events[" + std::to_string(k) + "]";
      check_keys(events[k], ew, {"time", "function", "argument"});
      AnimationEvent e;
      e.time = get_float(events[k], "time", 0, ew);
      if (e.time < 0 || e.time > 1) fail(ew + ".time", "must be within 0..1");
      e.function = get_string(events[k], "function", ew);
      // Without an "argument" the event keeps a default Arg, and the writer leaves out an argument
      // of type None.
      if (events[k].contains("argument")) try {
          e.argument = read_arg(events[k]["argument"]);
        } catch (const LoadError& err) {
          fail(ew + ".argument", err.what());
        }
      st.events.push_back(std::move(e));
    }
    // Puts events in the time order AnimationEvent lists promise. The sort is stable so that
    // events at the same time stay in scene order.
    std::stable_sort(
        st.events.begin(), st.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (s.contains("motion")) {
      st.motion = motion(s["motion"], where + ".motion", 0);
      if (!s.contains("length")) {
        // Also tells write_layer to leave out "length", so that a saved scene still takes it from
        // the motion.
        st.length_from_motion = true;
        // The first clip's length until the blend's parameters say more.
        const AnimatorMotion* m = &*st.motion;
        while (m->clip < 0) m = &m->motions.front();
        // The walk down ends because each blend has at least one motion and a leaf has a clip
        // index of 0 or more. This replaces the default length of 1 set above.
        st.length = c_.clips[m->clip].clip->length;
      }
    }
    out_states.push_back(std::move(st));
  }

  // Looks in this layer's own states, since AnimatorController::find_state knows just the base
  // layer.
  auto find = [&](const std::string& name) {
    for (std::size_t i = 0; i < out_states.size(); ++i)
      if (out_states[i].name == name) return static_cast<int>(i);
    return -1;
  };
  // Without "defaultState" the caller's value stands, which is 0, the first state listed.
  if (j.contains("defaultState")) {
    if (!j["defaultState"].is_string()) fail(owner + ".defaultState", "expected a state name");
    default_state = find(j["defaultState"].get<std::string>());
    if (default_state < 0)
      fail(owner + ".defaultState", "no state \"" + j["defaultState"].get<std::string>() + "\"");
  }

  const JsonView transitions = get_list(j, "transitions", owner);
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const std::string where = prefix + "transitions[" + std::to_string(i) + "]";
    const JsonView t = transitions[i];
    check_keys(t, where, {"from", "to", "exitTime", "duration", "conditions"});
    AnimatorTransition tr;
    // An explicit null means the same as leaving "from" out: the transition leaves any state.
    if (t.contains("from") && !t["from"].is_null()) {
      if (!t["from"].is_string()) fail(where + ".from", "expected a state name");
      tr.from = find(t["from"].get<std::string>());
      if (tr.from < 0) fail(where + ".from", "no state \"" + t["from"].get<std::string>() + "\"");
    }
    const std::string to = get_string(t, "to", where);
    tr.to = find(to);
    if (tr.to < 0) fail(where + ".to", "no state \"" + to + "\"");
    tr.exit_time = get_float(t, "exitTime", -1, where);
    // The range is tested only when the key is present, because the fallback of -1 is what marks
    // "no exit time". Writing -1 in the scene is therefore an error, not a way to switch it off.
    if (t.contains("exitTime") && (tr.exit_time < 0 || tr.exit_time > 1))
      fail(where + ".exitTime", "must be within 0..1");
    tr.duration = get_float(t, "duration", 0, where);
    if (!(tr.duration >= 0)) fail(where + ".duration", "must not be negative");
    const JsonView conds = get_list(t, "conditions", where);
    // With neither, nothing would hold the transition back and it could be taken as soon as its
    // source state was entered.
    if (conds.empty() && tr.exit_time < 0)
      fail(where, "a transition needs conditions or an exit time");
    for (std::size_t k = 0; k < conds.size(); ++k) {
      const std::string cw = where + ".conditions[" + std::to_string(k) + "]";
      check_keys(conds[k], cw, {"parameter", "mode", "threshold"});
      const std::string name = get_string(conds[k], "parameter", cw);
      const std::string mode = get_string(conds[k], "mode", cw);
      const ModeInfo* info = nullptr;
      for (const ModeInfo& m : kModes)
        if (mode == m.name) info = &m;
      if (!info)
        fail(cw + ".mode", "unknown mode \"" + mode +
                               "\" (true, false, trigger, greater, less, equals or notEqual)");
      AnimatorCondition cond;
      cond.mode = info->mode;
      cond.threshold = get_float(conds[k], "threshold", 0, cw);
      // An unlisted parameter is created here with the implied type and then passes the check
      // below. A known one is judged by the type it already has: "equals" on a listed float is
      // refused.
      cond.parameter = parameter(name, info->implied);
      const AnimatorParameterType type = c_.parameters[cond.parameter].type;
      if (!mode_fits(cond.mode, type, info->implied == AnimatorParameterType::Trigger))
        fail(cw + ".mode", "\"" + mode + "\" does not apply to " + parameter_type_name(type) +
                               " parameter \"" + name + "\"");
      tr.conditions.push_back(cond);
    }
    out_transitions.push_back(std::move(tr));
  }
}

}  // namespace

// Listed parameters are read before any state or transition so that their declared types win over
// those that blends and conditions imply.
AnimatorController read_animator_controller(JsonView j, const ClipSource& clips) {
  AnimatorController c;
  check_keys(j, "controller",
             {"parameters", "states", "transitions", "defaultState", "layers", "clips"});

  const JsonView params = get_list(j, "parameters", "controller");
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string where = "parameters[" + std::to_string(i) + "]";
    check_keys(params[i], where, {"name", "type", "default"});
    AnimatorParameterDef p;
    p.name = get_string(params[i], "name", where);
    // Only listed parameters exist at this point, so a hit is a real duplicate and not one a
    // condition made.
    if (c.find_parameter(p.name) >= 0) fail(where, "parameter \"" + p.name + "\" listed twice");
    p.type = parse_type(get_string(params[i], "type", where), where + ".type");
    if (params[i].contains("default")) {
      const JsonView d = params[i]["default"];
      // true becomes 1 and false 0 whatever the parameter's type, and a bool or trigger may also
      // be given a number, non-zero meaning set.
      p.default_value = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f)
                                       : get_float(params[i], "default", 0, where);
    }
    c.parameters.push_back(std::move(p));
  }

  // Static for the same reason as the empty list in get_list: the view must have an object to
  // refer to when there are no inline clips.
  static const Json no_clips = Json::object();
  JsonView inline_clips = no_clips;
  if (j.contains("clips")) {
    if (!j["clips"].is_object()) fail("controller.clips", "expected an object of named clips");
    inline_clips = j["clips"];
  }
  // One reader serves all layers, so a parameter first named in the base layer is the same one,
  // with the same type, in the layers over it.
  ControllerReader reader(c, inline_clips, clips);
  reader.read_layer(j, "", true, c.states, c.transitions, c.default_state);
  const JsonView layers = get_list(j, "layers", "controller");
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const std::string where = "layers[" + std::to_string(i) + "]";
    check_keys(layers[i], where, {"name", "states", "transitions", "defaultState"});
    AnimatorLayerDef layer;
    layer.name = get_string(layers[i], "name", where);
    // The layer's name is checked first, then its states are read with a prefix such as
    // "layers[1]." so that errors name the layer as well as the state.
    reader.read_layer(layers[i], where + ".", false, layer.states, layer.transitions,
                      layer.default_state);
    c.layers.push_back(std::move(layer));
  }
  // Inline clips no state names are still checked, and kept for writing back.
  for (auto it = inline_clips.begin(); it != inline_clips.end(); ++it)
    if (c.find_clip(it.key()) < 0) {
      // No motion plays this clip, so its tracks are not matched to parts: track_parts stays empty
      // and its paths are not added to the controller's parts.
      ControllerClip cc;
      cc.name = std::string(it.key());
      cc.inline_clip = true;
      try {
        cc.clip = std::make_shared<const AnimationClip>(read_animation_clip(it.value()));
      } catch (const LoadError& e) {
        fail("clips." + cc.name, e.what());
      }
      c.clips.push_back(std::move(cc));
    }
  return c;
}

namespace {

// The reverse of ControllerReader::motion: a clip becomes its bare name, a blend an object whose
// points are written by calling this again. A clip index of 0 or more is what tells the two apart.
Json motion_json(const AnimatorController& c, const AnimatorMotion& m) {
  if (m.clip >= 0) return Json(c.clips[m.clip].name);
  Json points = Json::array();
  for (std::size_t i = 0; i < m.points.size(); ++i)
    points.push_back(Json{{"at", m.points[i]}, {"motion", motion_json(c, m.motions[i])}});
  return Json{{"blend", c.parameters[m.parameter].name}, {"points", points}};
}

// Writes one layer's states, transitions and default state into `j`, turning indices back into
// names. The indices are used unchecked, so a controller built by code must have them all in
// range.
void write_layer(const AnimatorController& c, int layer, Json& j) {
  const auto& states = c.layer_states(layer);
  Json states_json = Json::array();
  for (const auto& s : states) {
    Json sj = {{"name", s.name}, {"speed", s.speed}, {"loop", s.loop}};
    // A length taken from the motion is left out. Written, it would read back as a fixed length
    // and the cycle would stop following the blend.
    if (!s.length_from_motion) sj["length"] = s.length;
    // Further layers must not carry these keys, since check_keys would refuse them when the scene
    // is read again.
    if (layer == 0) {
      sj["locomotion"] = s.locomotion;
      sj["walkSpeed"] = s.walk_speed;
      sj["runSpeed"] = s.run_speed;
      sj["turnSpeed"] = s.turn_speed;
    }
    if (s.motion) sj["motion"] = motion_json(c, *s.motion);
    Json events = Json::array();
    for (const auto& e : s.events) {
      Json ej = {{"time", e.time}, {"function", e.function}};
      if (arg_type_of(e.argument) != ArgType::None) ej["argument"] = write_arg(e.argument);
      events.push_back(ej);
    }
    sj["events"] = events;
    states_json.push_back(sj);
  }
  j["states"] = states_json;
  Json transitions = Json::array();
  for (const auto& t : c.layer_transitions(layer)) {
    Json tj = {{"to", states[t.to].name}};
    // A missing "from" is how the scene says any state, and kAnyState is -1, which must not be
    // used as an index.
    if (t.from != AnimatorTransition::kAnyState) tj["from"] = states[t.from].name;
    // A negative exit time means none and would be refused on reading, so the key is left out.
    if (t.exit_time >= 0) tj["exitTime"] = t.exit_time;
    if (t.duration > 0) tj["duration"] = t.duration;
    Json conds = Json::array();
    for (const auto& cond : t.conditions) {
      const auto& p = c.parameters[cond.parameter];
      Json cj = {{"parameter", p.name}, {"mode", mode_name(cond, p.type)}};
      // The threshold has no meaning for true, false and trigger, so one given with those modes is
      // accepted on reading but not written back.
      if (cond.mode == AnimatorConditionMode::Greater || cond.mode == AnimatorConditionMode::Less ||
          cond.mode == AnimatorConditionMode::Equals ||
          cond.mode == AnimatorConditionMode::NotEqual)
        cj["threshold"] = cond.threshold;
      conds.push_back(cj);
    }
    tj["conditions"] = conds;
    transitions.push_back(tj);
  }
  j["transitions"] = transitions;
  // An empty layer still has default state 0, which would index past the end of its states.
  if (!states.empty()) j["defaultState"] = states[c.layer_default_state(layer)].name;
}

}  // namespace

// Parameters that conditions or blends made are written along with the listed ones, so a saved
// scene declares them all. Each keeps its type, and so the same modes still fit when it is read
// back.
Json write_animator_controller(const AnimatorController& c) {
  Json j = Json::object();
  Json params = Json::array();
  for (const auto& p : c.parameters) {
    Json pj = {{"name", p.name}, {"type", parameter_type_name(p.type)}};
    // Any non-zero default is written as true, so a bool given 0.5 comes back as 1, which means
    // the same.
    if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger)
      pj["default"] = p.default_value != 0;
    else
      pj["default"] = p.default_value;
    params.push_back(pj);
  }
  j["parameters"] = params;
  write_layer(c, 0, j);
  if (!c.layers.empty()) {
    Json layers = Json::array();
    // layer_count() includes the base layer, so layer l is layers[l - 1] and the loop starts at 1.
    for (int l = 1; l < c.layer_count(); ++l) {
      Json lj = {{"name", c.layers[l - 1].name}};
      write_layer(c, l, lj);
      layers.push_back(lj);
    }
    j["layers"] = layers;
  }
  // Clips from files are written by name and found again the same way.
  Json clips = Json::object();
  bool any = false;
  for (const auto& cc : c.clips)
    if (cc.inline_clip) {
      // Includes the inline clips that no state plays, so saving does not lose them.
      clips[cc.name] = write_animation_clip(*cc.clip);
      any = true;
    }
  // With no inline clips the key is left out rather than written as an empty object; both read the
  // same.
  if (any) j["clips"] = clips;
  return j;
}

// Reading a field throws before `v` is assigned, so a faulty scene leaves the old controller as it
// was. The library is captured by reference, which is enough because the reader uses the source
// only during this call.
void FieldCodec<AnimatorController>::read(JsonView j, AnimatorController& v, LoadContext& ctx) {
  AnimationClipLibrary& library = ctx.engine().service<AnimationClipLibrary>();
  v = read_animator_controller(j,
                               [&library](const std::string& name) { return library.get(name); });
}

}  // namespace engine
