#pragma once
// The state model an Animator runs in place of animation clips: parameters,
// states and the transitions between them, described in the scene.
//
// Scene form (the "controller" field of an Animator):
//   { "parameters": [ {"name": "Forward", "type": "float", "default": 0}, ... ],
//     "states": [
//       {"name": "Grounded", "length": 1.0, "speed": 1, "loop": true,
//        "locomotion": true, "walkSpeed": 1.6, "runSpeed": 4.5, "turnSpeed": 180,
//        "events": [ {"time": 0.25, "function": "LeftFoot"},
//                    {"time": 0.75, "function": "RightFoot", "argument": 1} ]},
//       {"name": "Death", "length": 1.5, "loop": false} ],
//     "transitions": [
//       {"to": "Death", "conditions": [ {"parameter": "Death", "mode": "trigger"} ]},
//       {"from": "Rev", "to": "Grounded", "exitTime": 1} ],
//     "defaultState": "Grounded" }
//
// Parameters: type "float", "int", "bool" or "trigger"; "default" a number
// (or true/false). Parameters need not be listed: one named by a condition
// takes the type its mode implies ("true"/"false": bool, "trigger": trigger,
// "greater"/"less": float, "equals"/"notEqual": int), and one first set from
// code takes the type it is set with.
//
// States (an animator without any does nothing): "length" is the cycle length in seconds at speed 1
// (default 1, must be > 0); "speed" multiplies the animator's playback speed; a looping state
// repeats its cycle, a non-looping one holds at its end. A locomotion state moves the root (see
// Animator). Events call the named operation on the components of the animator's object at "time"
// (0..1) of the cycle, with an optional int, float, bool or string "argument".
//
// Transitions: without "from" a transition leaves any state (but never
// re-enters the state it would leave). All conditions must hold; "exitTime"
// (0..1) adds the condition that the current cycle has reached that point (a
// looping state: of its current cycle). Transitions are instant. Modes:
// "true", "false" (bool; "true" also takes a trigger), "trigger", "greater",
// "less" (against "threshold", for float or int), "equals", "notEqual" (int).

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/registry_types.h"
#include "platform/data/field_codec.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float default_value = 0;  // bools and triggers: non-zero is set
};

enum class AnimatorConditionMode { True, False, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = 0;  // index into AnimatorController::parameters
  AnimatorConditionMode mode = AnimatorConditionMode::True;
  float threshold = 0;
};

struct AnimationEvent {
  float time = 0;  // 0..1 of the state's cycle
  std::string function;
  Arg argument;
};

struct AnimatorStateDef {
  std::string name;
  float length = 1;  // seconds per cycle at speed 1
  float speed = 1;
  bool loop = true;
  bool locomotion = false;
  float walk_speed = 0;                // units per second at "Forward" near 0 (scaled by it)
  float run_speed = 0;                 // units per second at "Forward" 1
  float turn_speed = 0;                // degrees per second at "Turn" 1
  std::vector<AnimationEvent> events;  // sorted by time
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index
  int to = 0;
  float exit_time = -1;  // below 0: none
  std::vector<AnimatorCondition> conditions;
};

struct AnimatorController {
  std::vector<AnimatorParameterDef> parameters;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;
  int default_state = 0;

  int find_state(std::string_view name) const;
  int find_parameter(std::string_view name) const;
};

const char* parameter_type_name(AnimatorParameterType type);

// Reads and checks a whole controller; throws LoadError naming the faulty
// entry (e.g. "transitions[2].to: no state \"Dath\"").
AnimatorController read_animator_controller(JsonView j);
Json write_animator_controller(const AnimatorController& c);

template <>
struct FieldCodec<AnimatorController> {
  static const char* kind() { return "animator controller"; }
  static void read(JsonView j, AnimatorController& v, LoadContext&) {
    v = read_animator_controller(j);
  }
  static Json write(const AnimatorController& v, SaveContext&) {
    return write_animator_controller(v);
  }
};

}  // namespace engine
