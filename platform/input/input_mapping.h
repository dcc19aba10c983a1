#pragma once
// The desktop's keys, mouse buttons, mouse motion and gamepad controls mapped
// onto virtual-input names, read from a data file (assets/input/desktop.json):
//
//   { "buttons": { "FireBullets": ["Space", "Mouse Right", "pad:a"], ... },
//     "axes": {
//       "Horizontal1": { "negative": ["A"], "positive": ["D"], "gamepad": "leftx" },
//       "Vertical1":   { "negative": ["S"], "positive": ["W"], "gamepad": "lefty",
//                        "invert": true },
//       "Mouse X":     { "mouse": "x", "scale": 0.1 } },
//     "clicks": { "Tab": ["Canvas/PlayerControls/FireMode", "Canvas/PlayerControls/SelectGun"] },
//     "deadZone": 0.2 }
//
// "clicks" gives keys to on-screen buttons: pressing the key clicks the first
// button of its list that a player could click now (its object active, the
// button live and interactable), so one key serves whichever panel is shown.
// Nothing is clicked when none of them is.
//
// Control names: keys by their key names ("A", "Space", "Left", "Left Shift";
// compared without regard to case), "Mouse Left", "Mouse Right", "Mouse
// Middle", and gamepad controls as "pad:" + the controller's own button or
// axis name ("pad:a", "pad:rightshoulder", "pad:righttrigger"). A gamepad axis
// bound as a button is held while it is past one half. Gamepad axes run -1..1
// as the device reports them ("lefty" is positive downwards, hence "invert");
// mouse motion is in pixels with y upwards, multiplied by "scale".
//
// The window captures the pointer while the player aims, and only then
// hands mouse motion on as motion (`pointer_captured`): a free pointer
// moving to a button must not swing the view.
//
// Events are applied through the virtual input's queue, so their edges fall
// into the next frame's input phase.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/json.h"

namespace engine {

class VirtualInput;

class InputMapping {
 public:
  // Reads a mapping; on a missing or malformed file returns a message naming
  // the file and the fault and leaves the mapping empty.
  std::string load_file(const std::filesystem::path& file);
  std::string parse(const Json& doc);

  // Applies one device event at once (callers in the input phase) ...
  void key(VirtualInput& input, std::string_view key_name, bool down);
  void gamepad_axis(VirtualInput& input, std::string_view axis_name, float value);
  void mouse_motion(VirtualInput& input, float dx, float dy_up);
  // ... or queued for the next input phase.
  void queue_key(VirtualInput& input, std::string key_name, bool down);
  void queue_gamepad_axis(VirtualInput& input, std::string axis_name, float value);
  void queue_mouse_motion(VirtualInput& input, float dx, float dy_up);

  bool empty() const { return buttons_.empty() && axes_.empty() && clicks_.empty(); }

  // Whether the window has captured the pointer (see above); off at first.
  void set_pointer_captured(bool captured) { pointer_captured_ = captured; }
  bool pointer_captured() const { return pointer_captured_; }

  // The keys bound to a button's click, in the file's order, for texts that
  // name them (the settings panel, hints); empty when none is.
  std::vector<std::string> keys_clicking(std::string_view path) const;
  // The controls bound to a virtual button or axis (an axis: its negative
  // ones, then its positive ones), as the file writes them; empty for a name
  // the file does not bind.
  std::vector<std::string> controls_of(std::string_view name) const;
  // Every key and mouse button the file names anywhere (gamepad controls
  // left out), as written, each once, in the file's order.
  std::vector<std::string> all_keys() const;

 private:
  struct ButtonBinding {
    std::string name;
    std::vector<std::string> controls;  // lower case
    std::vector<std::string> written;   // as the file writes them
  };
  struct AxisBinding {
    std::string name;
    std::vector<std::string> positive, negative;  // lower case
    std::vector<std::string> written;             // negative, then positive
    std::string gamepad;                          // lower case, without "pad:"
    std::string mouse;                            // "x", "y" or empty
    float scale = 1;
    bool invert = false;
  };
  struct ClickBinding {
    std::string key;    // as the file writes it
    std::string lower;  // lower case, as held_ keeps it
    std::vector<std::string> paths;
  };
  void control(VirtualInput& input, const std::string& lowered, bool down);
  void click(VirtualInput& input, const std::string& lowered);
  void update_key_axes(VirtualInput& input, const std::string& lowered);

  std::vector<ButtonBinding> buttons_;
  std::vector<AxisBinding> axes_;
  std::vector<ClickBinding> clicks_;
  bool pointer_captured_ = false;
  float dead_zone_ = 0.2f;
  std::set<std::string> held_;  // lower-case controls held now
};

}  // namespace engine
