/*
 * Keeps the state of named buttons and axes, each fed by any number of sources, and answers
 * queries about the current frame. Button edges are stored as the number of the frame they belong
 * to, so they expire by themselves when the frame count moves on. Queued events run in input().
 * While a component holds the input, queries answer as if nothing were pressed, but the state
 * beneath is still updated.
 */
#include "platform/input/virtual_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace engine {

VirtualInput::VirtualInput(Engine& engine) : engine_(engine) {}

VirtualInput& VirtualInput::get() {
  return Engine::current().service<VirtualInput>();
}

std::uint64_t VirtualInput::frame() const {
  return engine_.clock().frame_count();
}

std::uint64_t VirtualInput::edge_frame() const {
  // Between frames the current number belongs to a frame already over, so an edge is given to the
  // next: a press after frame 41 shows in frame 42.
  return engine_.in_frame() ? frame() : frame() + 1;
}

void VirtualInput::input(Engine&) {
  // Events may queue further events; those wait for the next frame.
  auto events = std::move(queued_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before events can
  // add to it.
  queued_.clear();
  for (auto& e : events) e(*this);
}

void VirtualInput::queue(std::function<void(VirtualInput&)> event) {
  queued_.push_back(std::move(event));
}

void VirtualInput::hold(const Component& holder) {
  // There is one holder at a time: a later hold() replaces it, and end_hold() clears whichever is
  // set.
  holder_ = Ref<Component>(const_cast<Component*>(&holder));
}

void VirtualInput::end_hold() {
  holder_ = {};
}

bool VirtualInput::held() const {
  return holder_.get() != nullptr;
}

float VirtualInput::axis(std::string_view name) const {
  if (held()) return 0;
  auto it = axes_.find(name);
  if (it == axes_.end()) return 0;
  float v = 0;
  // The value furthest from zero wins: keys at 1 and a stick at -0.4 give 1. On a tie the earlier
  // source stays.
  for (const auto& [source, value] : it->second.sources)
    if (std::fabs(value) > std::fabs(v)) v = value;
  // Mouse motion counts only in its own frame and is added on top, so the result may pass 1.
  if (it->second.delta_frame == frame()) v += it->second.delta;
  return v;
}

bool VirtualInput::button(std::string_view name) const {
  if (held()) return false;
  auto it = buttons_.find(name);
  return it != buttons_.end() && !it->second.holders.empty();
}

bool VirtualInput::button_down(std::string_view name) const {
  if (held()) return false;
  auto it = buttons_.find(name);
  // Can be true while button() is false, when press and release fall in the same frame.
  return it != buttons_.end() && it->second.down_frame == frame();
}

bool VirtualInput::button_up(std::string_view name) const {
  if (held()) return false;
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.up_frame == frame();
}

void VirtualInput::press(std::string_view name, std::uint64_t source) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), ButtonState{}).first;
  ButtonState& b = it->second;
  if (std::find(b.holders.begin(), b.holders.end(), source) != b.holders.end()) return;
  // Only the first holder makes a down edge; a second key joining in does not.
  if (b.holders.empty()) b.down_frame = edge_frame();
  b.holders.push_back(source);
}

void VirtualInput::release(std::string_view name, std::uint64_t source) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) return;
  ButtonState& b = it->second;
  auto h = std::find(b.holders.begin(), b.holders.end(), source);
  if (h == b.holders.end()) return;
  b.holders.erase(h);
  // The up edge comes when the last holder lets go: with two keys held, releasing one changes
  // nothing visible.
  if (b.holders.empty()) b.up_frame = edge_frame();
}

// Drops every holder without an up edge. Later releases from those sources then find nothing to
// do.
void VirtualInput::set_button_released(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) return;
  it->second.holders.clear();
  // A press that has not been seen yet is taken back too.
  it->second.down_frame = kNever;
}

void VirtualInput::set_axis(std::string_view name, float value, std::uint64_t source) {
  auto it = axes_.find(name);
  if (it == axes_.end()) {
    if (value == 0) return;
    it = axes_.emplace(std::string(name), AxisState{}).first;
  }
  auto& sources = it->second.sources;
  auto s = std::find_if(sources.begin(), sources.end(),
                        [source](const auto& p) { return p.first == source; });
  if (value == 0) {
    // Zero removes the source, so the list holds only sources that are deflected.
    if (s != sources.end()) sources.erase(s);
  } else if (s != sources.end()) {
    s->second = value;
  } else {
    sources.emplace_back(source, value);
  }
}

void VirtualInput::add_axis_delta(std::string_view name, float delta) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), AxisState{}).first;
  AxisState& a = it->second;
  const std::uint64_t f = edge_frame();
  // The first delta of a frame starts from zero and later ones add up: 3 and then 4 give 7.
  if (a.delta_frame != f) {
    a.delta_frame = f;
    a.delta = 0;
  }
  a.delta += delta;
}

void VirtualInput::reset_all() {
  for (auto& [name, b] : buttons_) {
    // Only buttons held at this moment get an up edge.
    if (!b.holders.empty()) b.up_frame = edge_frame();
    b.holders.clear();
  }
  axes_.clear();
}

}  // namespace engine
