/*
 * Plays an animator controller on one object: parameters decide transitions, transitions choose
 * states, and the states' clips pose the object's parts. evaluate runs a frame in a fixed order:
 * the base layer changes state and advances, root motion is applied or handed out, the upper
 * layers change and advance, and pose_parts mixes the layers and writes the transforms. Parameters
 * and layer runs are set up at first use by ensure_ready, and parts are bound at the first posing.
 * Events and root motion callbacks may disable the animator, so evaluate checks is_live after
 * them.
 */
#include "platform/anim/animator.h"

#include <cmath>

#include "platform/anim/animation_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/math/checked_cast.h"
#include "platform/math/interpolation.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator);

void Animator::describe(ClassBuilder<Animator>& c) {
  c.field("controller", &Animator::controller_);
  // May list fewer weights than the controller has layers; on_created fills up the rest with 0.
  c.field("layerWeights", &Animator::layer_weights_);
  c.field("speed", &Animator::speed_);
  c.field("applyRootMotion", &Animator::apply_root_motion_);
}

// ---- set-up --------------------------------------------------------------

void Animator::ensure_ready() const {
  // Getters call this too, so an animator can be asked or set before on_created has run.
  if (ready_) return;
  ready_ = true;
  params_.clear();
  // Kept in the controller's order, because conditions and blends refer to parameters by index.
  for (const auto& def : controller_.parameters) {
    Param p;
    p.name = def.name;
    p.type = def.type;
    // The default is stored in every form, so a default of 1 reads as 1.0, 1 or true, and a
    // trigger with a default other than 0 starts out set.
    p.f = def.default_value;
    p.i = saturating_int(def.default_value);
    p.b = def.default_value != 0;
    params_.push_back(std::move(p));
  }
  // A state of -1 marks a layer without states, which evaluating and posing skip.
  layers_.assign(controller_.layer_count(), LayerRun{});
  for (int l = 0; l < controller_.layer_count(); ++l)
    layers_[l].state =
        controller_.layer_states(l).empty() ? -1 : controller_.layer_default_state(l);
}

// Starts afresh: parameter values, including parameters the setters added, and the running states
// are dropped, and the parts are bound again at the next posing. Layer weights are kept.
void Animator::set_controller(AnimatorController controller) {
  // The parts go back to rest first, so that the new controller takes the
  // scene's pose as theirs, not the old one's last frame.
  for (const Part& p : parts_)
    if (GameObject* o = p.object.get()) {
      o->transform().set_local_position(p.rest_position);
      o->transform().set_local_rotation(p.rest_rotation);
    }
  parts_.clear();
  controller_ = std::move(controller);
  ready_ = false;
  parts_bound_ = false;
  ensure_ready();
  // Only ever grows the list, so that each layer has an entry to index; a layer new to it stays
  // without effect until it is given a weight.
  if (static_cast<int>(layer_weights_.size()) < controller_.layer_count())
    layer_weights_.resize(controller_.layer_count(), 0.0f);
}

void Animator::on_created() {
  ensure_ready();
  // A negative speed from the scene counts as standing still.
  if (speed_ < 0) speed_ = 0;
  if (static_cast<int>(layer_weights_.size()) < controller_.layer_count())
    layer_weights_.resize(controller_.layer_count(), 0.0f);
}

void Animator::on_enabled() {
  engine().service<AnimationSystem>().mark_dirty();
}
void Animator::on_disabled() {
  // Does nothing when there is no animation system to tell.
  if (auto* s = engine().find_service<AnimationSystem>()) s->mark_dirty();
}

// ---- parameters ------------------------------------------------------------

const Animator::Param* Animator::find(std::string_view name) const {
  ensure_ready();
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

Animator::Param* Animator::find(std::string_view name) {
  return const_cast<Param*>(static_cast<const Animator*>(this)->find(name));
}

// Gives the parameter a setter may write, adding it if the name is new, or null after a warning
// when the types do not match. The pointer holds only until another parameter is added.
Animator::Param* Animator::find_or_add(std::string_view name, AnimatorParameterType type,
                                       const char* setter) {
  if (Param* p = find(name)) {
    // An int parameter may be set as a float and the other way round; bools
    // and triggers only as themselves.
    const bool numeric =
        (p->type == AnimatorParameterType::Float || p->type == AnimatorParameterType::Int) &&
        (type == AnimatorParameterType::Float || type == AnimatorParameterType::Int);
    if (p->type == type || numeric) return p;
    Log::warning("Animator on \"" + game_object().path() + "\": " + setter + " of " +
                 parameter_type_name(p->type) + " parameter \"" + std::string(name) + "\" ignored");
    return nullptr;
  }
  Param p;
  p.name = std::string(name);
  p.type = type;
  // Added at the end, so the indexes that conditions and blends hold stay right.
  params_.push_back(std::move(p));
  return &params_.back();
}

void Animator::set_float(std::string_view name, float value) {
  if (Param* p = find_or_add(name, AnimatorParameterType::Float, "set_float")) {
    // f and i are written together, since conditions and getters read one or the other depending
    // on the parameter's type and the comparison.
    p->f = value;
    p->i = saturating_int(value);
    // A jump to a value ends any damped motion, so the next damped call starts from rest.
    p->damp_velocity = 0;
  }
}

void Animator::set_float(std::string_view name, float value, float damp_time, float delta_time) {
  if (Param* p = find_or_add(name, AnimatorParameterType::Float, "set_float")) {
    // Moves part of the way and keeps the velocity in the parameter, so it is meant to be called
    // every frame until the value arrives. On an int parameter f keeps the fraction between calls
    // while readers see the whole number in i.
    p->f = smooth_damp(p->f, value, p->damp_velocity, damp_time, delta_time);
    p->i = saturating_int(p->f);
  }
}

float Animator::get_float(std::string_view name) const {
  const Param* p = find(name);
  if (!p) return 0;
  return p->type == AnimatorParameterType::Int ? static_cast<float>(p->i) : p->f;
}

void Animator::set_integer(std::string_view name, int value) {
  if (Param* p = find_or_add(name, AnimatorParameterType::Int, "set_integer")) {
    p->i = value;
    // Floats hold whole numbers exactly only up to 2^24: 16777217 becomes 16777216 here, while i
    // keeps the full value.
    p->f = static_cast<float>(value);
  }
}

int Animator::get_integer(std::string_view name) const {
  const Param* p = find(name);
  if (!p) return 0;
  return p->type == AnimatorParameterType::Float ? saturating_int(p->f) : p->i;
}

void Animator::set_bool(std::string_view name, bool value) {
  if (Param* p = find_or_add(name, AnimatorParameterType::Bool, "set_bool")) p->b = value;
}

bool Animator::get_bool(std::string_view name) const {
  const Param* p = find(name);
  // Triggers share b with bools, so a trigger reads as true until it is used up or reset.
  return p && p->b;
}

void Animator::set_trigger(std::string_view name) {
  // Stays set across frames until a transition with this trigger among its conditions is taken, or
  // reset_trigger is called.
  if (Param* p = find_or_add(name, AnimatorParameterType::Trigger, "set_trigger")) p->b = true;
}

void Animator::reset_trigger(std::string_view name) {
  if (Param* p = find_or_add(name, AnimatorParameterType::Trigger, "reset_trigger")) p->b = false;
}

// ---- layers ----------------------------------------------------------------

void Animator::set_layer_weight(int layer, float weight) {
  if (layer < 0 || layer >= layer_count()) {
    Log::warning("Animator on \"" + game_object().path() + "\": no layer " + std::to_string(layer));
    return;
  }
  // The base layer counts in full, whatever is asked for; get_layer_weight reports 1 for it.
  if (layer == 0) return;
  layer_weights_[layer] = clamp01(weight);
}

float Animator::get_layer_weight(int layer) const {
  if (layer == 0) return 1;
  if (layer < 0 || layer >= layer_count()) return 0;
  return layer_weights_[layer];
}

// ---- states ----------------------------------------------------------------

std::string_view Animator::current_state() const {
  return layer_state(0);
}

std::string_view Animator::layer_state(int layer) const {
  ensure_ready();
  if (layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].state < 0)
    return std::string_view();
  // The view points into the controller and must not be kept past set_controller.
  return controller_.layer_states(layer)[layers_[layer].state].name;
}

float Animator::layer_normalized_time(int layer) const {
  // Expects a valid layer after ensure_ready. A looping state gives the share of its current
  // cycle, so 2.25 cycles read as 0.25; any other gives its progress, which advance holds at 1 at
  // most.
  const LayerRun& run = layers_[layer];
  if (run.state < 0) return 0;
  if (!controller_.layer_states(layer)[run.state].loop) return run.cycles;
  return run.cycles - std::floor(run.cycles);
}

float Animator::normalized_time() const {
  ensure_ready();
  return layer_normalized_time(0);
}

// The length in seconds of a clip, or of a blend at its parameter's present value. With points 0
// and 1 over clips of 1.0 s and 0.6 s, a parameter of 0.5 gives 0.8 s. Blends may nest, hence the
// recursion.
float Animator::motion_length(const AnimatorMotion& m) const {
  if (m.clip >= 0) return controller_.clips[m.clip].clip->length;
  // The blend's parameter sits at its own index (the controller's order).
  const Param& param = params_[m.parameter];
  const float v = param.type == AnimatorParameterType::Int ? static_cast<float>(param.i) : param.f;
  const std::size_t n = m.points.size();
  if (n == 1 || v <= m.points.front()) return motion_length(m.motions.front());
  if (v >= m.points.back()) return motion_length(m.motions.back());
  // v lies below the last point here, so the walk ends at n - 1 at the latest.
  std::size_t b = 1;
  while (m.points[b] < v) ++b;
  const float t = (v - m.points[b - 1]) / (m.points[b] - m.points[b - 1]);
  return lerp(motion_length(m.motions[b - 1]), motion_length(m.motions[b]), t);
}

float Animator::length_of(int layer, int state) const {
  const AnimatorStateDef& st = controller_.layer_states(layer)[state];
  // A length taken from the motion follows the blend as its parameter changes. The lower bound
  // keeps advance from dividing by zero or nearly so.
  return st.length_from_motion ? std::max(motion_length(*st.motion), 1e-3f) : st.length;
}

float Animator::state_length() const {
  ensure_ready();
  return layers_[0].state < 0 ? 0 : length_of(0, layers_[0].state);
}

// Cuts to the state on the base layer without a fade, and starts it over if it is already current.
// An unknown name changes nothing.
bool Animator::play(std::string_view state) {
  ensure_ready();
  const int s = controller_.find_state(state);
  if (s < 0) return false;
  enter_state(0, s);
  return true;
}

void Animator::enter_state(int layer, int state, float fade_duration) {
  LayerRun& run = layers_[layer];
  // The old state is kept as from_state and goes on running while it fades out. Only one state can
  // be leaving: a change in the middle of a fade drops the one that was leaving before.
  if (fade_duration > 0 && run.state >= 0) {
    run.from_state = run.state;
    run.from_cycles = run.cycles;
    run.fade = 0;
    run.fade_duration = fade_duration;
  } else {
    // from_state -1 means no fade is running.
    run.from_state = -1;
    run.fade = 1;
  }
  run.state = state;
  run.cycles = 0;
  // One flag per event, cleared on each entry, so an event without a receiver is reported once per
  // stay and not once per cycle.
  run.event_warned.assign(controller_.layer_states(layer)[state].events.size(), 0);
}

bool Animator::conditions_hold(int layer, const AnimatorTransition& t) const {
  // A negative exit time means there is none. For a looping state the time starts over each cycle,
  // so an exit time of 0.9 holds only in the last tenth of a cycle.
  if (t.exit_time >= 0 && layer_normalized_time(layer) < t.exit_time) return false;
  // Every condition must hold; a transition without conditions passes once its exit time does.
  for (const AnimatorCondition& c : t.conditions) {
    const Param& p = params_[c.parameter];
    const float v = p.type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::True:
        ok = p.b;
        break;
      case AnimatorConditionMode::False:
        ok = !p.b;
        break;
      case AnimatorConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = v < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        // Equality compares the whole number form, also for float parameters, whose i the setters
        // keep in step with f.
        ok = p.i == saturating_int(c.threshold);
        break;
      case AnimatorConditionMode::NotEqual:
        ok = p.i != saturating_int(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Takes at most one transition per call: those from any state go first, then those of the current
// state, each in the controller's order, and the first that holds wins.
void Animator::take_transitions(int layer) {
  const int state = layers_[layer].state;
  if (state < 0) return;
  const auto& transitions = controller_.layer_transitions(layer);
  const AnimatorTransition* taken = nullptr;
  // Without t.to != state, an any-state transition whose conditions stay true would restart its
  // own target every frame.
  for (const auto& t : transitions)
    if (t.from == AnimatorTransition::kAnyState && t.to != state && conditions_hold(layer, t)) {
      taken = &t;
      break;
    }
  if (!taken)
    for (const auto& t : transitions)
      if (t.from == state && conditions_hold(layer, t)) {
        taken = &t;
        break;
      }
  if (!taken) return;
  // Only the triggers of the transition taken are used up; others wait for a transition of their
  // own.
  for (const AnimatorCondition& c : taken->conditions)
    if (params_[c.parameter].type == AnimatorParameterType::Trigger) params_[c.parameter].b = false;
  enter_state(layer, taken->to, taken->duration);
}

void Animator::fire_event(const AnimationEvent& e, std::size_t event_index, LayerRun& run) {
  // Receivers are the live components of this object that have the
  // operation, in the order they were added.
  bool received = false;
  GameObject& owner = game_object();
  // Walks by index and reads the size again each time, because an operation may add or remove
  // components.
  for (std::size_t i = 0; i < owner.components().size(); ++i) {
    Component* c = owner.components()[i].get();
    if (!c->is_live() || !c->component_class() || !c->component_class()->find_operation(e.function))
      continue;
    received = true;
    std::string error;
    // A failing receiver is logged and the remaining ones still get the event.
    if (!Registry::call(*c, e.function, e.argument, &error))
      Log::warning("Animation event \"" + e.function + "\" on \"" + owner.path() + "\": " + error);
  }
  if (!received && event_index < run.event_warned.size() && !run.event_warned[event_index]) {
    run.event_warned[event_index] = 1;
    Log::warning("Animation event \"" + e.function + "\" on \"" + owner.path() +
                 "\" has no receiver");
  }
}

// Moves a layer's state, and the one fading out, on by some seconds and fires the events passed.
// The layer must have a state. Progress is counted in cycles: 0.1 s at speed 2 in a state 0.5 s
// long adds 0.4.
void Animator::advance(int layer, float seconds) {
  LayerRun& run = layers_[layer];
  const int state = run.state;
  const AnimatorStateDef& st = controller_.layer_states(layer)[state];
  if (run.from_state >= 0) {
    const AnimatorStateDef& from = controller_.layer_states(layer)[run.from_state];
    run.from_cycles += seconds * from.speed / length_of(layer, run.from_state);
    if (!from.loop) run.from_cycles = std::min(run.from_cycles, 1.0f);
    // fade_duration is above zero here, since enter_state sets from_state only for such a fade.
    run.fade += seconds / run.fade_duration;
    if (run.fade >= 1) {
      run.fade = 1;
      run.from_state = -1;
    }
  }
  const float before = run.cycles;
  float after = before + seconds * st.speed / length_of(layer, state);
  if (!st.loop) after = std::min(after, 1.0f);
  // Stored before any event fires, so receivers see the new time, and a play() from an event is
  // not overwritten with the old state's progress.
  run.cycles = after;
  // Nothing was passed when the state stands still or is held at its end, which also keeps events
  // at the end from firing again each frame.
  if (st.events.empty() || after <= before) return;
  // Events whose point k + time (cycle k) lies in [before, after). A
  // non-looping state's events at its very end fire when it gets there. At
  // most a few cycles' worth run in one frame, however long the frame.
  constexpr int kMaxCyclesPerFrame = 4;
  const int first = saturating_int(std::floor(before));
  // Cycles beyond first + 4 lose their events for good, as run.cycles has already moved past them.
  // A state that does not loop has only cycle 0.
  const int last =
      st.loop ? std::min(saturating_int(std::floor(after)), first + kMaxCyclesPerFrame) : 0;
  for (int k = first; k <= last; ++k) {
    for (std::size_t i = 0; i < st.events.size(); ++i) {
      const float at = static_cast<float>(k) + st.events[i].time;
      // Progress stops at 1, so the half-open range alone would never reach an event at time 1.
      const bool at_end = !st.loop && after >= 1.0f && st.events[i].time >= 1.0f;
      // The half-open range lets frames join without a gap or a repeat: an event exactly at after
      // waits for the next frame. Going from 0.9 to 1.2, an event at 0.05 fires as 1.05 in cycle
      // 1.
      if (at >= before && (at < after || at_end)) {
        fire_event(st.events[i], i, layers_[layer]);
        // An event may change the state (play, a trigger taken later does
        // not); stop walking a state that is no longer current.
        if (layers_[layer].state != state || !is_live()) return;
      }
    }
  }
}

// ---- posing ----------------------------------------------------------------

void Animator::bind_parts() {
  // Set even if parts turn out to be missing, so their warnings are not repeated every frame.
  parts_bound_ = true;
  parts_.assign(controller_.parts.size(), Part{});
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    GameObject* o = game_object().find(controller_.parts[i]);
    if (!o) {
      Log::warning("Animator on \"" + game_object().path() + "\": no part \"" +
                   controller_.parts[i] + "\" for its clips");
      // The slot stays, with no object, so that indexes into parts_, pose_ and sums_ still match
      // controller_.parts.
      continue;
    }
    parts_[i].object = Ref<GameObject>(o);
    // The rest pose is whatever the part has at the first posing; it is the ground on which the
    // layers are laid.
    parts_[i].rest_position = o->transform().local_position();
    parts_[i].rest_rotation = o->transform().local_rotation();
  }
  pose_.assign(parts_.size(), PartPose{});
  pose_a_ = pose_b_ = pose_;
  sums_.assign(parts_.size(), PoseSum{});
}

// Adds a motion's weighted curves to sums_, splitting the weight on the way down through blends.
// point is the place in the cycle, as a share of each clip's own length.
void Animator::add_motion(const AnimatorMotion& m, float point, bool loop, float weight) {
  if (weight <= 0) return;
  if (m.clip >= 0) {
    const ControllerClip& cc = controller_.clips[m.clip];
    const AnimationClip& clip = *cc.clip;
    // A state that holds at its end holds its clips at theirs.
    const float t = loop ? point * clip.length : std::min(point, 1.0f) * clip.length;
    // Sampling a looping clip at exactly its length would wrap to 0 and show its start. A held
    // state therefore stops just short, at 1.99998 s for a clip of 2 s.
    const float at = !loop && point >= 1 && clip.loop ? clip.length * 0.99999f : t;
    for (std::size_t k = 0; k < clip.tracks.size(); ++k) {
      PoseSum& sum = sums_[cc.track_parts[k]];
      Quat q;
      if (clip.sample_rotation(clip.tracks[k], at, q)) {
        // Quaternions q and -q turn alike; add them on one side.
        const Vec4 v(q.x, q.y, q.z, q.w);
        const bool flip = glm::dot(sum.rotation, v) < 0;
        sum.rotation += (flip ? -weight : weight) * v;
        // Rotation and position are weighed apart because a track may have just one of the curves.
        sum.rotation_weight += weight;
      }
      Vec3 p;
      if (clip.sample_position(clip.tracks[k], at, p)) {
        sum.position += weight * p;
        sum.position_weight += weight;
      }
    }
    return;
  }
  // The blend's parameter sits at its own index (the controller's order).
  const Param& param = params_[m.parameter];
  const float v = param.type == AnimatorParameterType::Int ? static_cast<float>(param.i) : param.f;
  const std::size_t n = m.points.size();
  if (n == 1 || v <= m.points.front()) return add_motion(m.motions.front(), point, loop, weight);
  if (v >= m.points.back()) return add_motion(m.motions.back(), point, loop, weight);
  std::size_t b = 1;
  while (m.points[b] < v) ++b;
  // The two shares add up to the weight passed in: weight 1 with t 0.25 gives 0.75 and 0.25. Both
  // motions get the same point, so clips of different lengths stay in step; point 0.5 is 0.5 s
  // into a 1 s clip and 0.3 s into a 0.6 s one.
  const float t = (v - m.points[b - 1]) / (m.points[b] - m.points[b - 1]);
  add_motion(m.motions[b - 1], point, loop, weight * (1 - t));
  add_motion(m.motions[b], point, loop, weight * t);
}

void Animator::pose_state(int layer, int state, float cycles, const std::vector<PartPose>& below,
                          std::vector<PartPose>& out) {
  // Starting from the pose below means a part or curve that no clip moves keeps its value from
  // there.
  out = below;
  for (PartPose& p : out) p.covered = false;
  const AnimatorStateDef& st = controller_.layer_states(layer)[state];
  if (!st.motion) return;
  // sums_ is shared scratch space, so it must be emptied for each state posed.
  for (PoseSum& s : sums_) s = PoseSum{};
  const float point = st.loop ? cycles - std::floor(cycles) : cycles;
  add_motion(*st.motion, point, st.loop, 1);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const PoseSum& s = sums_[i];
    if (s.rotation_weight <= 0 && s.position_weight <= 0) continue;
    out[i].covered = true;
    // What the clips leave of a blend's weight keeps the pose below.
    if (s.rotation_weight > 0) {
      const Quat& b = below[i].rotation;
      Vec4 v = s.rotation;
      // If clips weighing 0.7 turn this part and the other 0.3 of the blend does not, 0.3 of the
      // rotation below is mixed in.
      const float rest = std::max(0.0f, 1 - s.rotation_weight);
      const Vec4 bv(b.x, b.y, b.z, b.w);
      v += (glm::dot(v, bv) < 0 ? -rest : rest) * bv;
      // A weighted sum of quaternions is not of unit length, so it is scaled back. If the parts
      // cancel out, the rotation from below stays. Quat takes w first, whereas the Vec4 holds it
      // last.
      const float len = glm::length(v);
      if (len > 1e-6f) out[i].rotation = Quat(v.w / len, v.x / len, v.y / len, v.z / len);
    }
    if (s.position_weight > 0)
      out[i].position = s.position + std::max(0.0f, 1 - s.position_weight) * below[i].position;
  }
}

void Animator::pose_parts() {
  if (!parts_bound_) bind_parts();
  if (parts_.empty()) return;
  // Each frame builds up from rest and not from the last frame, so a part returns to rest once no
  // layer moves it.
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    pose_[i].rotation = parts_[i].rest_rotation;
    pose_[i].position = parts_[i].rest_position;
  }
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
    const LayerRun& run = layers_[l];
    if (run.state < 0) continue;
    const float weight = l == 0 ? 1.0f : get_layer_weight(l);
    if (weight <= 0) continue;
    // Layers are laid in order, each over the result of those before it. pose_a_ takes the current
    // state, and pose_ must stay unchanged until both states are posed.
    pose_state(l, run.state, run.cycles, pose_, pose_a_);
    if (run.from_state >= 0) {
      // pose_b_ holds the state being left; mixed into the new one.
      pose_state(l, run.from_state, run.from_cycles, pose_, pose_b_);
      for (std::size_t i = 0; i < pose_a_.size(); ++i) {
        pose_a_[i].rotation = slerp(pose_b_[i].rotation, pose_a_[i].rotation, run.fade);
        pose_a_[i].position = lerp(pose_b_[i].position, pose_a_[i].position, run.fade);
        // A part moved by only one of the two states fades to or from the pose below, which the
        // other state's buffer holds for it.
        pose_a_[i].covered = pose_a_[i].covered || pose_b_[i].covered;
      }
    }
    for (std::size_t i = 0; i < pose_.size(); ++i) {
      // Parts this layer does not move are left to the layers below, whatever its weight.
      if (!pose_a_[i].covered) continue;
      pose_[i].rotation = slerp(pose_[i].rotation, pose_a_[i].rotation, weight);
      pose_[i].position = lerp(pose_[i].position, pose_a_[i].position, weight);
    }
  }
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    GameObject* o = parts_[i].object.get();
    if (!o) continue;
    Transform& t = o->transform();
    // Unchanged values are not written, which spares the setters for parts at rest.
    if (t.local_position() != pose_[i].position) t.set_local_position(pose_[i].position);
    if (t.local_rotation() != pose_[i].rotation) t.set_local_rotation(pose_[i].rotation);
  }
}

void Animator::evaluate(float dt) {
  ensure_ready();
  // Cleared first, so a frame without locomotion does not repeat the last frame's motion.
  delta_position_ = Vec3(0);
  delta_rotation_ = identity_rotation();
  if (layers_[0].state >= 0) {
    // Changing state before advancing lets the new state move and steer already in this frame.
    take_transitions(0);
    const AnimatorStateDef& st = controller_.states[layers_[0].state];
    const float scaled = dt * speed_ * st.speed;
    // Worked out before advance, whose events may change the state or the parameters.
    if (st.locomotion && scaled > 0) {
      const float forward = get_float("Forward");
      const float turn = get_float("Turn");
      // The pace itself grows from walk to run with the size of forward: at 0.5, with walk 2 and
      // run 6, the pace is 4 and the ground speed 2. A negative forward gives the same speed
      // backwards.
      const float ground = forward * lerp(st.walk_speed, st.run_speed, std::abs(forward));
      delta_position_ = transform().forward() * (ground * scaled);
      delta_rotation_ = angle_axis(turn * st.turn_speed * scaled, kUp);
    }
    advance(0, dt * speed_);
    // An event that disabled or removed the animator ends its frame here.
    if (!is_live()) return;
  }

  GameObject& owner = game_object();
  // A live component that takes root motion replaces the default below and does the moving itself.
  bool taken_elsewhere = false;
  for (const auto& c : owner.components())
    if (c->is_live() && (c->callbacks() & kCallRootMotion)) taken_elsewhere = true;
  if (apply_root_motion_ && !taken_elsewhere &&
      (delta_position_ != Vec3(0) || delta_rotation_ != identity_rotation())) {
    Transform& t = transform();
    // The turn is multiplied on the left, so it is about the world's up axis. Normalizing keeps
    // rounding errors from building up over many frames.
    t.set_position_and_rotation(t.position() + delta_position_,
                                glm::normalize(delta_rotation_ * t.rotation()));
  }
  // By index again, as on_root_motion may change the component list.
  for (std::size_t i = 0; i < owner.components().size(); ++i) {
    Component* c = owner.components()[i].get();
    if (c->is_live() && (c->callbacks() & kCallRootMotion)) c->on_root_motion();
  }
  if (!is_live()) return;

  for (int l = 1; l < static_cast<int>(layers_.size()); ++l) {
    if (layers_[l].state < 0) continue;
    // These layers see parameters set by this frame's events and callbacks, but not triggers that
    // the base layer has used up.
    take_transitions(l);
    // Runs at weight 0 too, so a layer that does not show keeps its time and fires its events.
    advance(l, dt * speed_);
    if (!is_live()) return;
  }
  pose_parts();
}

AnimatorPose Animator::pose() const {
  AnimatorPose p;
  p.state = current_state();
  p.normalized_time = normalized_time();
  // Reads as 0 when the controller has no second layer.
  p.upper_body_weight = get_layer_weight(1);
  p.turn = get_float("Turn");
  if (layers_[0].state >= 0 && controller_.states[layers_[0].state].locomotion) {
    constexpr float kTwoPi = 6.28318530717958647692f;
    // One full swing per cycle, scaled by how fast the object goes: a quarter through the cycle
    // with Forward at 0.5 gives 0.5. Forward values beyond 1 do not widen it.
    p.limb_swing =
        std::sin(kTwoPi * p.normalized_time) * std::min(1.0f, std::abs(get_float("Forward")));
  }
  return p;
}

}  // namespace engine
