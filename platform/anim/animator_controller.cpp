#include "platform/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {

namespace {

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

float get_float(JsonView j, const char* key, float fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  try {
    return detail::read_float(j[key]);
  } catch (const LoadError& e) {
    fail(where + "." + key, e.what());
  }
}

bool get_bool(JsonView j, const char* key, bool fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_boolean()) fail(where + "." + key, "expected true or false");
  return j[key].get<bool>();
}

std::string get_string(JsonView j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
    fail(where + "." + key, "expected a non-empty string");
  return j[key].get<std::string>();
}

JsonView get_list(JsonView j, const char* key, const std::string& where) {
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
  AnimatorParameterType implied;
};
constexpr ModeInfo kModes[] = {
    {"true", AnimatorConditionMode::True, AnimatorParameterType::Bool},
    {"false", AnimatorConditionMode::False, AnimatorParameterType::Bool},
    {"trigger", AnimatorConditionMode::True, AnimatorParameterType::Trigger},
    {"greater", AnimatorConditionMode::Greater, AnimatorParameterType::Float},
    {"less", AnimatorConditionMode::Less, AnimatorParameterType::Float},
    {"equals", AnimatorConditionMode::Equals, AnimatorParameterType::Int},
    {"notEqual", AnimatorConditionMode::NotEqual, AnimatorParameterType::Int},
};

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

AnimatorController read_animator_controller(JsonView j) {
  AnimatorController c;
  check_keys(j, "controller", {"parameters", "states", "transitions", "defaultState"});

  const JsonView params = get_list(j, "parameters", "controller");
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string where = "parameters[" + std::to_string(i) + "]";
    check_keys(params[i], where, {"name", "type", "default"});
    AnimatorParameterDef p;
    p.name = get_string(params[i], "name", where);
    if (c.find_parameter(p.name) >= 0) fail(where, "parameter \"" + p.name + "\" listed twice");
    p.type = parse_type(get_string(params[i], "type", where), where + ".type");
    if (params[i].contains("default")) {
      const JsonView d = params[i]["default"];
      p.default_value = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f)
                                       : get_float(params[i], "default", 0, where);
    }
    c.parameters.push_back(std::move(p));
  }

  const JsonView states = get_list(j, "states", "controller");
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string where = "states[" + std::to_string(i) + "]";
    const JsonView s = states[i];
    check_keys(s, where,
               {"name", "length", "speed", "loop", "locomotion", "walkSpeed", "runSpeed",
                "turnSpeed", "events"});
    AnimatorStateDef st;
    st.name = get_string(s, "name", where);
    if (c.find_state(st.name) >= 0) fail(where, "state \"" + st.name + "\" listed twice");
    st.length = get_float(s, "length", 1, where);
    if (!(st.length > 0)) fail(where + ".length", "must be greater than 0");
    st.speed = get_float(s, "speed", 1, where);
    if (st.speed < 0) fail(where + ".speed", "must not be negative");
    st.loop = get_bool(s, "loop", true, where);
    st.locomotion = get_bool(s, "locomotion", false, where);
    st.walk_speed = get_float(s, "walkSpeed", 0, where);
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
      if (events[k].contains("argument")) try {
          e.argument = read_arg(events[k]["argument"]);
        } catch (const LoadError& err) {
          fail(ew + ".argument", err.what());
        }
      st.events.push_back(std::move(e));
    }
    std::stable_sort(
        st.events.begin(), st.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    c.states.push_back(std::move(st));
  }

  if (j.contains("defaultState")) {
    if (!j["defaultState"].is_string()) fail("controller.defaultState", "expected a state name");
    c.default_state = c.find_state(j["defaultState"].get<std::string>());
    if (c.default_state < 0)
      fail("controller.defaultState", "no state \"" + j["defaultState"].get<std::string>() + "\"");
  }

  const JsonView transitions = get_list(j, "transitions", "controller");
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const std::string where = "transitions[" + std::to_string(i) + "]";
    const JsonView t = transitions[i];
    check_keys(t, where, {"from", "to", "exitTime", "conditions"});
    AnimatorTransition tr;
    if (t.contains("from") && !t["from"].is_null()) {
      if (!t["from"].is_string()) fail(where + ".from", "expected a state name");
      tr.from = c.find_state(t["from"].get<std::string>());
      if (tr.from < 0) fail(where + ".from", "no state \"" + t["from"].get<std::string>() + "\"");
    }
    const std::string to = get_string(t, "to", where);
    tr.to = c.find_state(to);
    if (tr.to < 0) fail(where + ".to", "no state \"" + to + "\"");
    tr.exit_time = get_float(t, "exitTime", -1, where);
    if (t.contains("exitTime") && (tr.exit_time < 0 || tr.exit_time > 1))
      fail(where + ".exitTime", "must be within 0..1");
    const JsonView conds = get_list(t, "conditions", where);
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
      cond.parameter = c.find_parameter(name);
      if (cond.parameter < 0) {
        c.parameters.push_back({name, info->implied, 0});
        cond.parameter = static_cast<int>(c.parameters.size()) - 1;
      }
      const AnimatorParameterType type = c.parameters[cond.parameter].type;
      if (!mode_fits(cond.mode, type, info->implied == AnimatorParameterType::Trigger))
        fail(cw + ".mode", "\"" + mode + "\" does not apply to " + parameter_type_name(type) +
                               " parameter \"" + name + "\"");
      tr.conditions.push_back(cond);
    }
    c.transitions.push_back(std::move(tr));
  }
  return c;
}

Json write_animator_controller(const AnimatorController& c) {
  Json j = Json::object();
  Json params = Json::array();
  for (const auto& p : c.parameters) {
    Json pj = {{"name", p.name}, {"type", parameter_type_name(p.type)}};
    if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger)
      pj["default"] = p.default_value != 0;
    else
      pj["default"] = p.default_value;
    params.push_back(pj);
  }
  j["parameters"] = params;
  Json states = Json::array();
  for (const auto& s : c.states) {
    Json sj = {{"name", s.name},          {"length", s.length},         {"speed", s.speed},
               {"loop", s.loop},          {"locomotion", s.locomotion}, {"walkSpeed", s.walk_speed},
               {"runSpeed", s.run_speed}, {"turnSpeed", s.turn_speed}};
    Json events = Json::array();
    for (const auto& e : s.events) {
      Json ej = {{"time", e.time}, {"function", e.function}};
      if (arg_type_of(e.argument) != ArgType::None) ej["argument"] = write_arg(e.argument);
      events.push_back(ej);
    }
    sj["events"] = events;
    states.push_back(sj);
  }
  j["states"] = states;
  Json transitions = Json::array();
  for (const auto& t : c.transitions) {
    Json tj = {{"to", c.states[t.to].name}};
    if (t.from != AnimatorTransition::kAnyState) tj["from"] = c.states[t.from].name;
    if (t.exit_time >= 0) tj["exitTime"] = t.exit_time;
    Json conds = Json::array();
    for (const auto& cond : t.conditions) {
      const auto& p = c.parameters[cond.parameter];
      Json cj = {{"parameter", p.name}, {"mode", mode_name(cond, p.type)}};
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
  if (!c.states.empty()) j["defaultState"] = c.states[c.default_state].name;
  return j;
}

}  // namespace engine
