/*
 * Turns named key, mouse and gamepad events into virtual button presses, axis values and clicks,
 * following tables that parse() builds from a JSON document. Keys and gamepad axes treated as
 * buttons meet in control(), which keeps held_ and passes only real changes on to the buttons, the
 * key-driven axes and the clicks. Gamepad axes also set an axis value directly, and mouse motion
 * adds a delta, both without reading held_. Matching is done in lower case, while the spelling of
 * the file is kept beside it for the query methods. Queued events capture `this`, so the mapping
 * must stay alive and in place until they have run.
 */
#include "platform/input/input_mapping.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>

#include "platform/core/engine.h"
#include "platform/data/data_file.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/button.h"

namespace engine {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values, so a char goes through unsigned char first;
  // bytes above 127 would otherwise be negative where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Sources of the virtual input: one per control, so that two keys of one
// button hold it independently, and one per axis for the keys and the stick.
std::uint64_t source_of(std::string_view what) {
  // The same name gives the same number throughout a run, so a release finds the holder that its
  // press added.
  return std::hash<std::string_view>{}(what) | 1u;  // never the code source 0
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The controls of a list in lower case; `written` gets them as they stand.
std::vector<std::string> read_controls(const Json& j, const std::string& where,
                                       std::vector<std::string>& written) {
  // Errors are thrown here and caught in parse(), which returns their text.
  if (!j.is_array()) throw std::runtime_error(where + ": expected a list of control names");
  std::vector<std::string> out;
  for (const auto& e : j) {
    if (!e.is_string() || e.get<std::string>().empty())
      throw std::runtime_error(where + ": expected a control name, got " + e.dump());
    // Appends rather than replaces, so an axis can gather both its lists in one vector with two
    // calls.
    written.push_back(e.get<std::string>());
    out.push_back(lower(e.get<std::string>()));
  }
  return out;
}

}  // namespace

std::string InputMapping::load_file(const std::filesystem::path& file) {
  *this = InputMapping{};
  Json doc;
  try {
    // Only a LoadError becomes a returned message; any other exception goes on to the caller.
    doc = read_json_file(file, kInputMapLimits);
  } catch (const LoadError& e) {
    return e.what();
  }
  std::string error = parse(doc);
  // parse() knows no file name, so the path is put in front of its message here.
  return error.empty() ? error : file.string() + ": " + error;
}

// Fills a local mapping and moves it into place only at the end, so a fault halfway through leaves
// an empty mapping, not half of one. Every section is optional: an empty object is valid and binds
// nothing, with the default dead zone.
std::string InputMapping::parse(const Json& doc) {
  *this = InputMapping{};
  InputMapping m;
  try {
    if (!doc.is_object()) throw std::runtime_error("expected an object");
    if (doc.contains("deadZone")) {
      const auto& d = doc["deadZone"];
      // 0 turns the dead zone off. 1 is refused because then only a full deflection would still
      // register.
      if (!d.is_number() || d.get<float>() < 0 || d.get<float>() >= 1)
        throw std::runtime_error("\"deadZone\": expected a number from 0 to below 1");
      m.dead_zone_ = d.get<float>();
    }
    if (doc.contains("buttons")) {
      if (!doc["buttons"].is_object()) throw std::runtime_error("\"buttons\": expected an object");
      for (const auto& [name, list] : doc["buttons"].items()) {
        ButtonBinding b{name, {}, {}};
        b.controls = read_controls(list, "button \"" + name + "\"", b.written);
        m.buttons_.push_back(std::move(b));
      }
    }
    if (doc.contains("axes")) {
      if (!doc["axes"].is_object()) throw std::runtime_error("\"axes\": expected an object");
      for (const auto& [name, def] : doc["axes"].items()) {
        const std::string where = "axis \"" + name + "\"";
        if (!def.is_object()) throw std::runtime_error(where + ": expected an object");
        AxisBinding a;
        a.name = name;
        // The negative list must be read before the positive one: both append to a.written, and
        // controls_of() promises that order.
        if (def.contains("negative")) a.negative = read_controls(def["negative"], where, a.written);
        if (def.contains("positive")) a.positive = read_controls(def["positive"], where, a.written);
        if (def.contains("gamepad")) {
          if (!def["gamepad"].is_string())
            throw std::runtime_error(where + ": \"gamepad\" must be an axis name");
          a.gamepad = lower(def["gamepad"].get<std::string>());
          // The prefix is optional here: "pad:LeftX" and "leftx" both end up as "leftx", the form
          // gamepad_axis() compares with.
          if (a.gamepad.rfind("pad:", 0) == 0) a.gamepad.erase(0, 4);
        }
        if (def.contains("mouse")) {
          // Unlike control names, this is compared with regard to case: "X" is refused.
          if (!def["mouse"].is_string() ||
              (def["mouse"].get<std::string>() != "x" && def["mouse"].get<std::string>() != "y"))
            throw std::runtime_error(where + ": \"mouse\" must be \"x\" or \"y\"");
          a.mouse = def["mouse"].get<std::string>();
        }
        if (def.contains("scale")) {
          if (!def["scale"].is_number())
            throw std::runtime_error(where + ": \"scale\" must be a number");
          // Used for mouse motion alone; key and gamepad values are not scaled.
          a.scale = def["scale"].get<float>();
        }
        if (def.contains("invert")) {
          if (!def["invert"].is_boolean())
            throw std::runtime_error(where + ": \"invert\" must be true or false");
          // Applies to the gamepad and the mouse; keys already choose their sign by the list they
          // are in.
          a.invert = def["invert"].get<bool>();
        }
        m.axes_.push_back(std::move(a));
      }
    }
    if (doc.contains("clicks")) {
      if (!doc["clicks"].is_object()) throw std::runtime_error("\"clicks\": expected an object");
      for (const auto& [key, list] : doc["clicks"].items()) {
        const std::string where = "click \"" + key + "\"";
        if (!list.is_array()) throw std::runtime_error(where + ": expected a list of object paths");
        // Paths are stored unchecked, since the objects are looked up only when the key is
        // pressed. An empty list is accepted and clicks nothing.
        ClickBinding c{key, lower(key), {}};
        for (const auto& e : list) {
          if (!e.is_string() || e.get<std::string>().empty())
            throw std::runtime_error(where + ": expected an object path, got " + e.dump());
          c.paths.push_back(e.get<std::string>());
        }
        m.clicks_.push_back(std::move(c));
      }
    }
  } catch (const std::exception& e) {
    // Also catches what the JSON library throws. The mapping was emptied at the top and stays so.
    return e.what();
  }
  m.pointer_captured_ = pointer_captured_;
  *this = std::move(m);
  return {};
}

// Every named control, key or gamepad, changes state here. `c` must already be in lower case, as
// the bindings and held_ are.
void InputMapping::control(VirtualInput& input, const std::string& c, bool down) {
  // Key repeat and duplicate events change nothing.
  if (down == held_.contains(c)) return;
  if (down)
    held_.insert(c);
  else
    held_.erase(c);
  // One control may be bound to several buttons, and each of them gets the press or release.
  for (const ButtonBinding& b : buttons_) {
    if (!contains(b.controls, c)) continue;
    if (down)
      input.press(b.name, source_of(c));
    else
      input.release(b.name, source_of(c));
  }
  // Must come after held_ has changed, because the axis value is worked out from it.
  update_key_axes(input, c);
  // Clicks happen on the press; letting go does nothing more.
  if (down) click(input, c);
}

void InputMapping::click(VirtualInput& input, const std::string& c) {
  for (const ClickBinding& b : clicks_) {
    if (b.lower != c) continue;
    for (const std::string& path : b.paths) {
      // Looked up anew at each press, so objects may appear, vanish or be switched off between
      // presses.
      GameObject* o = input.engine().find_by_path(path);
      Button* button = o && o->active_in_hierarchy() ? o->get_component<Button>() : nullptr;
      if (!button || !button->is_live() || !button->interactable) continue;
      button->click();
      // Leaves the whole method, not just this list, so one press clicks at most one button even
      // if the file has entries for both "Tab" and "tab".
      return;
    }
  }
}

// Paths are matched exactly as the file writes them, including case.
std::vector<std::string> InputMapping::keys_clicking(std::string_view path) const {
  std::vector<std::string> out;
  for (const ClickBinding& b : clicks_)
    if (std::find(b.paths.begin(), b.paths.end(), path) != b.paths.end()) out.push_back(b.key);
  return out;
}

std::vector<std::string> InputMapping::controls_of(std::string_view name) const {
  // Buttons are searched first, so a name bound both as a button and as an axis gives the button's
  // controls. An axis driven only by a stick or the mouse gives an empty list, as those are not
  // kept in `written`.
  for (const ButtonBinding& b : buttons_)
    if (b.name == name) return b.written;
  for (const AxisBinding& a : axes_)
    if (a.name == name) return a.written;
  return {};
}

std::vector<std::string> InputMapping::all_keys() const {
  std::vector<std::string> out;
  auto add = [&out](const std::string& control) {
    // Tested in lower case, so "Pad:A" is left out as well.
    if (lower(control).rfind("pad:", 0) == 0) return;
    if (std::find(out.begin(), out.end(), control) == out.end()) out.push_back(control);
  };
  for (const ButtonBinding& b : buttons_)
    for (const std::string& c : b.written) add(c);
  for (const AxisBinding& a : axes_)
    for (const std::string& c : a.written) add(c);
  for (const ClickBinding& c : clicks_) add(c.key);
  return out;
}

void InputMapping::update_key_axes(VirtualInput& input, const std::string& c) {
  for (const AxisBinding& a : axes_) {
    if (!contains(a.positive, c) && !contains(a.negative, c)) continue;
    // Summed afresh from held_ instead of adjusted by one, so the value cannot drift. With A
    // negative and D positive, holding both gives 1 - 1 = 0, and letting go of A then gives 1. Two
    // positive keys held give 2, clamped to 1 below.
    float v = 0;
    for (const auto& p : a.positive)
      if (held_.contains(p)) v += 1;
    for (const auto& n : a.negative)
      if (held_.contains(n)) v -= 1;
    input.set_axis(a.name, std::clamp(v, -1.0f, 1.0f), source_of("keys:" + a.name));
  }
}

void InputMapping::key(VirtualInput& input, std::string_view key_name, bool down) {
  control(input, lower(key_name), down);
}

// Serves one stick or trigger event twice: as a value for the axes bound to it, then as a control
// that is down above 0.5. The second use takes the value before dead zone and inversion.
void InputMapping::gamepad_axis(VirtualInput& input, std::string_view axis_name, float value) {
  const std::string name = lower(axis_name);
  // NaN would pass through the clamp, so anything not finite counts as centred.
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, -1.0f, 1.0f);
  for (const AxisBinding& a : axes_) {
    if (a.gamepad != name) continue;
    // Values past the dead zone are not rescaled: with 0.2, an input of 0.19 gives 0 and 0.2 gives
    // 0.2. The 0 must still be sent on, since it removes the stick's earlier value.
    float v = std::fabs(value) < dead_zone_ ? 0 : value;
    if (a.invert) v = -v;
    input.set_axis(a.name, v, source_of("pad:" + a.name));
  }
  // Triggers (and sticks) bound as buttons.
  control(input, "pad:" + name, value > 0.5f);
}

void InputMapping::mouse_motion(VirtualInput& input, float dx, float dy_up) {
  for (const AxisBinding& a : axes_) {
    if (a.mouse.empty()) continue;
    // With a scale of 0.1, a move of 15 pixels adds 1.5; deltas are not clamped to -1..1.
    float v = (a.mouse == "x" ? dx : dy_up) * a.scale;
    if (a.invert) v = -v;
    if (v != 0 && std::isfinite(v)) input.add_axis_delta(a.name, v);
  }
}

// The name is taken by value and moved into the event, which runs later, when the caller's string
// may be gone.
void InputMapping::queue_key(VirtualInput& input, std::string key_name, bool down) {
  input.queue(
      [this, key_name = std::move(key_name), down](VirtualInput& vi) { key(vi, key_name, down); });
}

void InputMapping::queue_gamepad_axis(VirtualInput& input, std::string axis_name, float value) {
  input.queue([this, axis_name = std::move(axis_name), value](VirtualInput& vi) {
    gamepad_axis(vi, axis_name, value);
  });
}

void InputMapping::queue_mouse_motion(VirtualInput& input, float dx, float dy_up) {
  input.queue([this, dx, dy_up](VirtualInput& vi) { mouse_motion(vi, dx, dy_up); });
}

}  // namespace engine
