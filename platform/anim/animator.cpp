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
  c.field("layerWeights", &Animator::layer_weights_);
  c.field("speed", &Animator::speed_);
  c.field("applyRootMotion", &Animator::apply_root_motion_);
}

// ---- set-up --------------------------------------------------------------

void Animator::ensure_ready() const {
  if (ready_) return;
  ready_ = true;
  params_.clear();
  for (const auto& def : controller_.parameters) {
    Param p;
    p.name = def.name;
    p.type = def.type;
    p.f = def.default_value;
    p.i = saturating_int(def.default_value);
    p.b = def.default_value != 0;
    params_.push_back(std::move(p));
  }
  state_ = controller_.states.empty() ? -1 : controller_.default_state;
}

void Animator::set_controller(AnimatorController controller) {
  controller_ = std::move(controller);
  ready_ = false;
  cycles_ = 0;
  event_warned_.clear();
  ensure_ready();
}

void Animator::on_created() {
  ensure_ready();
  if (speed_ < 0) speed_ = 0;
}

void Animator::on_enabled() {
  engine().service<AnimationSystem>().mark_dirty();
}
void Animator::on_disabled() {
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
  params_.push_back(std::move(p));
  return &params_.back();
}

void Animator::set_float(std::string_view name, float value) {
  if (Param* p = find_or_add(name, AnimatorParameterType::Float, "set_float")) {
    p->f = value;
    p->i = saturating_int(value);
    p->damp_velocity = 0;
  }
}

void Animator::set_float(std::string_view name, float value, float damp_time, float delta_time) {
  if (Param* p = find_or_add(name, AnimatorParameterType::Float, "set_float")) {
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
  return p && p->b;
}

void Animator::set_trigger(std::string_view name) {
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
  ensure_ready();
  return state_ < 0 ? std::string_view() : std::string_view(controller_.states[state_].name);
}

float Animator::normalized_time() const {
  ensure_ready();
  if (state_ < 0) return 0;
  if (!controller_.states[state_].loop) return cycles_;
  return cycles_ - std::floor(cycles_);
}

bool Animator::play(std::string_view state) {
  ensure_ready();
  const int s = controller_.find_state(state);
  if (s < 0) return false;
  enter_state(s);
  return true;
}

void Animator::enter_state(int state) {
  state_ = state;
  cycles_ = 0;
  event_warned_.assign(controller_.states[state].events.size(), 0);
}

bool Animator::conditions_hold(const AnimatorTransition& t) const {
  if (t.exit_time >= 0 && normalized_time() < t.exit_time) return false;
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

void Animator::take_transitions() {
  if (state_ < 0) return;
  const AnimatorTransition* taken = nullptr;
  for (const auto& t : controller_.transitions)
    if (t.from == AnimatorTransition::kAnyState && t.to != state_ && conditions_hold(t)) {
      taken = &t;
      break;
    }
  if (!taken)
    for (const auto& t : controller_.transitions)
      if (t.from == state_ && conditions_hold(t)) {
        taken = &t;
        break;
      }
  if (!taken) return;
  for (const AnimatorCondition& c : taken->conditions)
    if (params_[c.parameter].type == AnimatorParameterType::Trigger) params_[c.parameter].b = false;
  enter_state(taken->to);
}

void Animator::fire_event(const AnimationEvent& e, std::size_t event_index) {
  // Receivers are the live components of this object that have the
  // operation, in the order they were added.
  bool received = false;
  GameObject& owner = game_object();
  for (std::size_t i = 0; i < owner.components().size(); ++i) {
    Component* c = owner.components()[i].get();
    if (!c->is_live() || !c->component_class() || !c->component_class()->find_operation(e.function))
      continue;
    received = true;
    std::string error;
    if (!Registry::call(*c, e.function, e.argument, &error))
      Log::warning("Animation event \"" + e.function + "\" on \"" + owner.path() + "\": " + error);
  }
  if (!received && event_index < event_warned_.size() && !event_warned_[event_index]) {
    event_warned_[event_index] = 1;
    Log::warning("Animation event \"" + e.function + "\" on \"" + owner.path() +
                 "\" has no receiver");
  }
}

void Animator::advance(float cycles) {
  const int state = state_;
  const AnimatorStateDef& st = controller_.states[state];
  const float before = cycles_;
  float after = before + cycles;
  if (!st.loop) after = std::min(after, 1.0f);
  cycles_ = after;
  if (st.events.empty() || after <= before) return;
  // Events whose point k + time (cycle k) lies in [before, after). A
  // non-looping state's events at its very end fire when it gets there. At
  // most a few cycles' worth run in one frame, however long the frame.
  constexpr int kMaxCyclesPerFrame = 4;
  const int first = saturating_int(std::floor(before));
  const int last =
      st.loop ? std::min(saturating_int(std::floor(after)), first + kMaxCyclesPerFrame) : 0;
  for (int k = first; k <= last; ++k) {
    for (std::size_t i = 0; i < st.events.size(); ++i) {
      const float at = static_cast<float>(k) + st.events[i].time;
      const bool at_end = !st.loop && after >= 1.0f && st.events[i].time >= 1.0f;
      if (at >= before && (at < after || at_end)) {
        fire_event(st.events[i], i);
        // An event may change the state (play, a trigger taken later does
        // not); stop walking a state that is no longer current.
        if (state_ != state || !is_live()) return;
      }
    }
  }
}

void Animator::evaluate(float dt) {
  ensure_ready();
  delta_position_ = Vec3(0);
  delta_rotation_ = identity_rotation();
  if (state_ >= 0) {
    take_transitions();
    const AnimatorStateDef& st = controller_.states[state_];
    const float scaled = dt * speed_ * st.speed;
    if (st.locomotion && scaled > 0) {
      const float forward = get_float("Forward");
      const float turn = get_float("Turn");
      const float ground = forward * lerp(st.walk_speed, st.run_speed, std::abs(forward));
      delta_position_ = transform().forward() * (ground * scaled);
      delta_rotation_ = angle_axis(turn * st.turn_speed * scaled, kUp);
    }
    advance(scaled / st.length);
    // An event that disabled or removed the animator ends its frame here.
    if (!is_live()) return;
  }

  GameObject& owner = game_object();
  bool taken_elsewhere = false;
  for (const auto& c : owner.components())
    if (c->is_live() && (c->callbacks() & kCallRootMotion)) taken_elsewhere = true;
  if (apply_root_motion_ && !taken_elsewhere &&
      (delta_position_ != Vec3(0) || delta_rotation_ != identity_rotation())) {
    Transform& t = transform();
    t.set_position_and_rotation(t.position() + delta_position_,
                                glm::normalize(delta_rotation_ * t.rotation()));
  }
  for (std::size_t i = 0; i < owner.components().size(); ++i) {
    Component* c = owner.components()[i].get();
    if (c->is_live() && (c->callbacks() & kCallRootMotion)) c->on_root_motion();
  }
}

AnimatorPose Animator::pose() const {
  AnimatorPose p;
  p.state = current_state();
  p.normalized_time = normalized_time();
  p.upper_body_weight = get_layer_weight(1);
  p.turn = get_float("Turn");
  if (state_ >= 0 && controller_.states[state_].locomotion) {
    constexpr float kTwoPi = 6.28318530717958647692f;
    p.limb_swing =
        std::sin(kTwoPi * p.normalized_time) * std::min(1.0f, std::abs(get_float("Forward")));
  }
  return p;
}

}  // namespace engine
