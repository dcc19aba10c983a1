#pragma once
// Named axes and buttons that gameplay reads ("Horizontal1", "FireBullets"),
// whatever feeds them: on-screen sticks and buttons, the keyboard, the mouse
// or a gamepad.
//
// Several sources may feed one name at once (the space bar and the on-screen
// fire button both hold "FireBullets"). Each source says who it is with a
// `source` key; a button is held while any source holds it, and an axis reads
// the value of largest magnitude among its sources plus this frame's motion
// (mouse movement added with add_axis_delta).
//
// Frame edges: button_down / button_up are true for exactly one frame. An
// edge made while a frame runs belongs to that frame; one made between frames
// (a test pressing a button, device events queued before the frame) belongs
// to the next frame. Queried between frames they describe the frame just run.
//
// Held: while a component holds the input (`hold`) every axis reads 0 and no
// button reads held, pressed or released, whatever feeds them: a level's
// intro keeps every body standing, on every platform. The hold ends with
// `end_hold` or when the holder is removed (the scene it lives in goes).
// Sources keep feeding while held; what is still held at the end reads as
// held then, without a new press.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/subsystem.h"

namespace engine {

class Component;

class VirtualInput : public Subsystem {
 public:
  // The source key of presses and values made from code without one.
  static constexpr std::uint64_t kCodeSource = 0;

  explicit VirtualInput(Engine& engine);
  // The virtual input of the current engine.
  static VirtualInput& get();
  Engine& engine() const { return engine_; }

  // Runs first in the input phase, before the widgets' event system, so that
  // on-screen buttons pressed this frame are seen this frame.
  int order() const override { return -100; }
  void input(Engine&) override;

  // Reading. Unknown names read as 0 / not held.
  float axis(std::string_view name) const;
  bool button(std::string_view name) const;       // held now
  bool button_down(std::string_view name) const;  // went down this frame
  bool button_up(std::string_view name) const;    // went up this frame

  // Feeding.
  void press(std::string_view name, std::uint64_t source = kCodeSource);
  void release(std::string_view name, std::uint64_t source = kCodeSource);
  // Puts the button back into its released state whoever holds it, without
  // a release edge: a finger still on the on-screen button does not hold it
  // again until it is lifted and pressed anew.
  void set_button_released(std::string_view name);
  // Sets this source's value of the axis; 0 removes the source.
  void set_axis(std::string_view name, float value, std::uint64_t source = kCodeSource);
  // Adds movement to the axis for one frame only (mouse motion).
  void add_axis_delta(std::string_view name, float delta);
  // Releases every button and zeroes every axis (losing window focus).
  void reset_all();

  // See "Held" above.
  void hold(const Component& holder);
  void end_hold();
  bool held() const;

  // Device events to apply at the start of the next input phase, in order.
  void queue(std::function<void(VirtualInput&)> event);

 private:
  struct ButtonState {
    std::vector<std::uint64_t> holders;
    std::uint64_t down_frame = kNever;
    std::uint64_t up_frame = kNever;
  };
  struct AxisState {
    std::vector<std::pair<std::uint64_t, float>> sources;
    float delta = 0;
    std::uint64_t delta_frame = kNever;
  };
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};

  std::uint64_t frame() const;
  // The frame an edge made now belongs to.
  std::uint64_t edge_frame() const;

  Engine& engine_;
  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::map<std::string, AxisState, std::less<>> axes_;
  std::vector<std::function<void(VirtualInput&)>> queued_;
  Ref<Component> holder_;
};

}  // namespace engine
