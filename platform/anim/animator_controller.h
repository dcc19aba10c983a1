#pragma once
// The state model an Animator runs: parameters, states and the transitions
// between them, in layers, and the clips the states play, described in the
// scene.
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
// Motion: a state may pose the animator's object's parts with "motion", a
// clip's name or a blend of motions by a float parameter:
//   "motion": "SoldierIdle"
//   "motion": {"blend": "Forward",
//              "points": [{"at": 0, "motion": "SoldierIdle"},
//                         {"at": 0.5, "motion": "SoldierWalk"},
//                         {"at": 1, "motion": "SoldierRun"}]}
// A clip's name is looked up in the controller's own "clips" ({name: clip},
// animation_clip.h) and then in assets/anim/<name>.json. Points are in rising
// order of "at"; a value between two points mixes their poses in proportion,
// values outside take the end point. The clips of a blend keep step: each is
// sampled at the state's point in its cycle. A state with a motion and no
// "length" takes its cycle length from the motion (a blend: its clips'
// lengths mixed like their poses, so the cycle quickens as it blends into a
// shorter clip). Parts no clip of the current state names rest as the scene
// placed them.
//
// Layers: the states and transitions above are layer 0, the base layer.
// "layers" adds layers over it, each {"name", "states", "transitions",
// "defaultState"} with the same rules (no locomotion: only the base layer
// moves the root). A layer's state covers the parts its motion names, and
// poses them over the layers below by the layer's weight (Animator
// set_layer_weight); a state without a motion leaves the layers below alone.
//
// Cross-fades: a transition's "duration" (seconds, default 0) mixes the pose
// of the state it leaves (still running) into the new state's over that time.
//
// Transitions: without "from" a transition leaves any state (but never
// re-enters the state it would leave). All conditions must hold; "exitTime"
// (0..1) adds the condition that the current cycle has reached that point (a
// looping state: of its current cycle). The state changes at once (its pose
// may cross-fade, see "duration" above). Modes:
// "true", "false" (bool; "true" also takes a trigger), "trigger", "greater",
// "less" (against "threshold", for float or int), "equals", "notEqual" (int).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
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

// A clip, or a blend of motions by a float parameter.
struct AnimatorMotion {
  int clip = -1;              // index into AnimatorController::clips; -1 for a blend
  int parameter = -1;         // a blend's float parameter
  std::vector<float> points;  // a blend's "at" values, rising
  std::vector<AnimatorMotion> motions;
};

// A clip as a controller uses it: which of the controller's parts each of
// its tracks poses.
struct ControllerClip {
  std::string name;
  bool inline_clip = false;  // from the controller's "clips", else a file
  std::shared_ptr<const AnimationClip> clip;
  std::vector<int> track_parts;  // per track, index into AnimatorController::parts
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
  std::optional<AnimatorMotion> motion;
  bool length_from_motion = false;  // no "length" given: the motion's
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index
  int to = 0;
  float exit_time = -1;  // below 0: none
  float duration = 0;    // seconds of cross-fade
  std::vector<AnimatorCondition> conditions;
};

struct AnimatorLayerDef {
  std::string name;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;
  int default_state = 0;
};

struct AnimatorController {
  std::vector<AnimatorParameterDef> parameters;
  // The base layer.
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;
  int default_state = 0;
  std::vector<AnimatorLayerDef> layers;  // layers 1, 2, ... over the base
  std::vector<ControllerClip> clips;
  std::vector<std::string> parts;  // every path a clip poses, each once

  int layer_count() const { return 1 + static_cast<int>(layers.size()); }
  const std::vector<AnimatorStateDef>& layer_states(int layer) const {
    return layer == 0 ? states : layers[layer - 1].states;
  }
  const std::vector<AnimatorTransition>& layer_transitions(int layer) const {
    return layer == 0 ? transitions : layers[layer - 1].transitions;
  }
  int layer_default_state(int layer) const {
    return layer == 0 ? default_state : layers[layer - 1].default_state;
  }
  int find_state(std::string_view name) const;
  int find_parameter(std::string_view name) const;
  int find_clip(std::string_view name) const;
};

// Finds a clip that is not in the controller's "clips" by name (the clip
// files); throws LoadError when there is none or it is faulty.
using ClipSource = std::function<std::shared_ptr<const AnimationClip>(const std::string&)>;

const char* parameter_type_name(AnimatorParameterType type);

// Reads and checks a whole controller; throws LoadError naming the faulty
// entry (e.g. "transitions[2].to: no state \"Dath\"").
// Without a clip source only inline clips can be named.
AnimatorController read_animator_controller(JsonView j, const ClipSource& clips = {});
Json write_animator_controller(const AnimatorController& c);

template <>
struct FieldCodec<AnimatorController> {
  static const char* kind() { return "animator controller"; }
  static void read(JsonView j, AnimatorController& v, LoadContext& ctx);
  static Json write(const AnimatorController& v, SaveContext&) {
    return write_animator_controller(v);
  }
};

}  // namespace engine
