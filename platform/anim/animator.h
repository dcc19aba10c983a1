#pragma once
// Animator: runs a state model (animator_controller.h) on its object, poses
// the object's parts with the clips its states play, and gives the body its
// root motion.
//
// Parameters are set and read by name from code; transitions read them. A
// trigger stays set until a transition that tests it is taken, or until
// reset_trigger. A parameter not described in the scene is made the first
// time code sets it, with the type it is set with; setting a parameter with
// the wrong type logs a warning and changes nothing; reading a missing one
// gives 0 / false.
//
// Each frame, in the engine's animate phase (the AnimationSystem walks every
// live animator in scene order), a live animator:
//  1. takes at most one transition: those leaving any state first, then those
//     leaving the current state, in scene order; the first whose conditions
//     all hold is taken and the triggers it tested are cleared;
//  2. advances the current state's cycle by the frame time x playback speed x
//     the state's speed, and runs the animation events whose points it passed;
//  3. works out the frame's root motion. In a locomotion state the body moves
//     along its forward axis by
//         Forward x lerp(walkSpeed, runSpeed, |Forward|) units per second
//     ("Forward" 1 runs at runSpeed; small values walk at walkSpeed x Forward)
//     and turns about the world up axis by Turn x turnSpeed degrees per
//     second, both scaled by playback speed, state speed and frame time. In
//     other states the root motion is zero;
//  4. when applyRootMotion is on and no component of the object overrides
//     on_root_motion, moves the transform by that motion itself;
//  5. calls on_root_motion() on every live component of its object that
//     overrides it, with delta_position() and delta_rotation() readable;
//  6. runs steps 1 and 2 for each further layer, and poses the parts the
//     clips name: the base layer's pose, then each layer's over it by its
//     weight (cross-fades mixing the state left into the new one).
// Parts are found by their paths below the animator's object the first time
// it evaluates; their local pose then is their rest pose, taken by any part
// the current states do not pose. A path that names no object is reported
// once and skipped.
// A disabled animator (or one on an inactive object) does none of this; its
// parameters and state are kept for when it is enabled again.
//
// Layer weights are kept by index (layer 0, the base layer, always weighs 1;
// layer 1 is the upper-body layer). They weigh the layer's pose over the
// layers below; they do not change the state model.

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

// What a renderer needs to draw the body this frame; there is no skinning.
struct AnimatorPose {
  std::string_view state;     // the current state's name; empty without states
  float normalized_time = 0;  // 0..1 within the current cycle
  // -1..1: the swing of the legs (arms opposite) through the locomotion
  // cycle, sin(2 pi x cycle point) x min(1, |Forward|); 0 outside locomotion.
  float limb_swing = 0;
  float turn = 0;               // the "Turn" parameter, for leaning
  float upper_body_weight = 0;  // layer 1's weight
};

class Animator : public Component {
 public:
  // Parameters.
  void set_float(std::string_view name, float value);
  // Moves the float towards `value` like a critically damped spring that
  // settles in about `damp_time` seconds, by one step of `delta_time`.
  void set_float(std::string_view name, float value, float damp_time, float delta_time);
  float get_float(std::string_view name) const;
  void set_integer(std::string_view name, int value);
  int get_integer(std::string_view name) const;
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;  // also whether a trigger is set
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  bool has_parameter(std::string_view name) const { return find(name) != nullptr; }
  // Every parameter, described ones first and then those code made, for
  // tools that print them all.
  std::size_t parameter_count() const {
    ensure_ready();
    return params_.size();
  }
  std::string_view parameter_name(std::size_t index) const { return params_.at(index).name; }
  AnimatorParameterType parameter_type(std::size_t index) const { return params_.at(index).type; }

  // Layers: 0 is the base layer, 1 the upper-body layer.
  int layer_count() const { return static_cast<int>(layer_weights_.size()); }
  // Clamped to 0..1. Layer 0 and layers past layer_count() are not changed
  // (the latter with a warning).
  void set_layer_weight(int layer, float weight);
  float get_layer_weight(int layer) const;

  // Playback speed; negative values are taken as 0.
  float speed() const { return speed_; }
  void set_speed(float speed) { speed_ = speed > 0 ? speed : 0; }

  bool apply_root_motion() const { return apply_root_motion_; }
  void set_apply_root_motion(bool on) { apply_root_motion_ = on; }

  // The state model. Replacing it starts again in its default state, with
  // every parameter at its default.
  const AnimatorController& controller() const { return controller_; }
  void set_controller(AnimatorController controller);

  // The current state's name (empty without states) and point in its cycle.
  std::string_view current_state() const;
  bool is_in_state(std::string_view name) const { return current_state() == name; }
  float normalized_time() const;
  // Time spent in the current state in cycles (grows past 1 for a looping
  // state; stops at 1 for another).
  float state_cycles() const { return layers_.empty() ? 0 : layers_[0].cycles; }
  // Seconds per cycle of the current state now (a blend's mix of its clips'
  // lengths when the state takes its length from its motion).
  float state_length() const;
  // The current state of a layer (empty for none or an unknown layer).
  std::string_view layer_state(int layer) const;
  // Jumps to a state at once (false for an unknown name).
  bool play(std::string_view state);

  // The root motion of the last evaluated frame, in world space.
  const Vec3& delta_position() const { return delta_position_; }
  const Quat& delta_rotation() const { return delta_rotation_; }

  AnimatorPose pose() const;

  // One frame's evaluation; called by the AnimationSystem.
  void evaluate(float dt);

  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;

  static void describe(ClassBuilder<Animator>& c);

 private:
  struct Param {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float f = 0;
    int i = 0;
    bool b = false;
    float damp_velocity = 0;
  };

  // One layer's run: its current state, and the state a cross-fade leaves.
  struct LayerRun {
    int state = -1;
    float cycles = 0;
    int from_state = -1;  // -1: no cross-fade
    float from_cycles = 0;
    float fade = 1;                  // 0..1 of the way into `state`
    float fade_duration = 0;         // seconds
    std::vector<char> event_warned;  // per event of the current state
  };
  struct Part {
    Ref<GameObject> object;
    Vec3 rest_position{0};
    Quat rest_rotation{1, 0, 0, 0};
  };
  struct PartPose {
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0};
    bool covered = false;
  };
  struct PoseSum {
    Vec4 rotation{0};
    Vec3 position{0};
    float rotation_weight = 0, position_weight = 0;
  };

  void ensure_ready() const;
  Param* find(std::string_view name);
  const Param* find(std::string_view name) const;
  Param* find_or_add(std::string_view name, AnimatorParameterType type, const char* setter);
  void enter_state(int layer, int state, float fade_duration = 0);
  float layer_normalized_time(int layer) const;
  float length_of(int layer, int state) const;
  float motion_length(const AnimatorMotion& m) const;
  bool conditions_hold(int layer, const AnimatorTransition& t) const;
  void take_transitions(int layer);
  void advance(int layer, float seconds);
  void fire_event(const AnimationEvent& e, std::size_t event_index, LayerRun& run);
  void bind_parts();
  void add_motion(const AnimatorMotion& m, float point, bool loop, float weight);
  void pose_state(int layer, int state, float cycles, const std::vector<PartPose>& below,
                  std::vector<PartPose>& out);
  void pose_parts();

  AnimatorController controller_;
  std::vector<float> layer_weights_{1.0f, 0.0f};
  float speed_ = 1;
  bool apply_root_motion_ = true;

  mutable bool ready_ = false;
  mutable std::vector<Param> params_;
  mutable std::vector<LayerRun> layers_;
  Vec3 delta_position_{0};
  Quat delta_rotation_{1, 0, 0, 0};
  // Posing: bound on the first evaluation; the rest are scratch kept for
  // their capacity.
  bool parts_bound_ = false;
  std::vector<Part> parts_;
  std::vector<PartPose> pose_, pose_a_, pose_b_;
  std::vector<PoseSum> sums_;

  friend class AnimationSystem;
};

}  // namespace engine
