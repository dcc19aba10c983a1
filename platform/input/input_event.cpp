/*
 * Feeds outside events to the engine's input services and turns them into JSON and back.
 * apply_input_event notes the event with the recorder, then hands pointers to the EventSystem,
 * keys, motion and axes to the InputMapping, and a new size to the Screen; back presses and focus
 * loss are queued on VirtualInput. The JSON reader accepts only the key sets the writer makes, so
 * a change to one needs a matching change in the other.
 */
#include "platform/input/input_event.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codec.h"
#include "platform/data/registry.h"
#include "platform/input/input_mapping.h"
#include "platform/input/input_recorder.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/back_key.h"
#include "platform/ui/event_system.h"
#include "platform/ui/screen.h"

namespace engine {

namespace {

// Leaving the window pauses only a level being played: an end panel or a
// pause (time stopped) and the slowed time of an open dialog are left as
// they are.
void pause_level(Engine& engine) {
  // At scale 1 the level goes on to be paused; at 0 or 0.3 this returns.
  if (engine.clock().time_scale() < 0.5f) return;
  for (GameObject* root : engine.roots())
    for (Component* c : root->get_components_in_children<Component>()) {
      if (!c->is_live() || !c->component_class()) continue;
      // The first live component that offers PauseGame gets the call and ends the search, so one
      // event pauses at most one.
      if (!c->component_class()->find_operation("PauseGame")) continue;
      Registry::call(*c, "PauseGame", {});
      return;
    }
}

Json pair(const Vec2& v) {
  return Json::array({v.x, v.y});
}

Vec2 finite_pair(const Json& j, const char* key) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    throw LoadError(std::string("\"") + key + "\" must be two numbers");
  const Vec2 v(j[0].get<float>(), j[1].get<float>());
  // Tested after the cast: 1e39 is finite as a double but becomes infinite as a float.
  if (!std::isfinite(v.x) || !std::isfinite(v.y))
    throw LoadError(std::string("\"") + key + "\" must be finite");
  return v;
}

}  // namespace

void apply_input_event(Engine& engine, InputMapping& mapping, const InputEvent& e) {
  // Noted before anything acts on the event, so the recording keeps the order in which events came
  // in.
  if (auto* recorder = engine.find_service<InputRecorder>()) recorder->note(e);
  VirtualInput& input = engine.service<VirtualInput>();
  EventSystem& events = engine.service<EventSystem>();
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      events.pointer_down(e.pointer, e.value);
      break;
    case InputEvent::Kind::PointerMove:
      events.pointer_move(e.pointer, e.value);
      break;
    case InputEvent::Kind::PointerUp:
      events.pointer_up(e.pointer, e.value);
      break;
    case InputEvent::Kind::Key:
      mapping.queue_key(input, e.name, e.down);
      // The mapping gets the key as well. Only the press counts, so letting go does not press back
      // a second time.
      if (e.down && (e.name == "Escape" || e.name == "AC Back"))
        // In the next frame's input phase, as a tap on the button it stands for.
        input.queue([engine = &engine](VirtualInput&) { press_back(*engine); });
      break;
    case InputEvent::Kind::MouseMotion:
      mapping.queue_mouse_motion(input, e.value.x, e.value.y);
      break;
    case InputEvent::Kind::GamepadAxis:
      mapping.queue_gamepad_axis(input, e.name, e.amount);
      break;
    case InputEvent::Kind::ScreenSize: {
      // Set at once, not queued as the key and axis events are.
      Screen& screen = engine.service<Screen>();
      screen.set_size(static_cast<int>(e.value.x), static_cast<int>(e.value.y));
      screen.set_dpi(e.amount);
      screen.set_safe_insets(e.insets.x, e.insets.y, e.insets.z, e.insets.w);
      break;
    }
    case InputEvent::Kind::FocusLost:
      // Keys let go while another window has the focus never come back up;
      // the pause comes in the next frame's input phase, as a click would.
      input.queue([](VirtualInput& vi) { vi.reset_all(); });
      input.queue([engine = &engine](VirtualInput&) { pause_level(*engine); });
      break;
  }
}

Json input_event_json(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      return Json{{"pointer", e.pointer}, {"down", pair(e.value)}};
    case InputEvent::Kind::PointerMove:
      return Json{{"pointer", e.pointer}, {"move", pair(e.value)}};
    case InputEvent::Kind::PointerUp:
      return Json{{"pointer", e.pointer}, {"up", pair(e.value)}};
    case InputEvent::Kind::Key:
      return Json{{"key", e.name}, {"down", e.down}};
    case InputEvent::Kind::MouseMotion:
      return Json{{"mouse", pair(e.value)}};
    case InputEvent::Kind::GamepadAxis:
      return Json{{"axis", e.name}, {"value", e.amount}};
    case InputEvent::Kind::ScreenSize: {
      Json j{{"screen", pair(e.value)}};
      // Left out when unknown: the reader refuses a dpi of 0, and a missing key leaves amount at
      // its default, 0.
      if (e.amount > 0) j["dpi"] = e.amount;
      if (e.insets != Vec4(0))
        j["safe"] = Json::array({e.insets.x, e.insets.y, e.insets.z, e.insets.w});
      return j;
    }
    case InputEvent::Kind::FocusLost:
      return Json{{"focus_lost", true}};
  }
  return Json::object();
}

// The first known key decides the kind, and fields the event does not carry keep their defaults. A
// caller gets a fully checked event or a LoadError.
InputEvent input_event_from_json(const Json& j) {
  if (!j.is_object()) throw LoadError("an input event must be a JSON object");
  InputEvent e;
  // Counting is enough, as each branch looks for its own keys by name: {"mouse": [1, 2], "x": 0}
  // has two keys where one is allowed.
  auto only = [&j](std::size_t n) {
    if (j.size() != n) throw LoadError("input event " + j.dump() + " has unknown keys");
  };
  if (j.contains("pointer")) {
    const Json& id = j["pointer"];
    // The range is tested in 64 bits before the cast to int, where 4294967296 would wrap to
    // pointer 0.
    if (!id.is_number_integer() || id.get<std::int64_t>() < -1000000 ||
        id.get<std::int64_t>() > 0x3fffffff)
      throw LoadError("\"pointer\" must be a whole number");
    e.pointer = id.get<int>();
    only(2);
    if (j.contains("down")) {
      e.kind = InputEvent::Kind::PointerDown;
      e.value = finite_pair(j["down"], "down");
    } else if (j.contains("move")) {
      e.kind = InputEvent::Kind::PointerMove;
      e.value = finite_pair(j["move"], "move");
    } else if (j.contains("up")) {
      e.kind = InputEvent::Kind::PointerUp;
      e.value = finite_pair(j["up"], "up");
    } else {
      throw LoadError("a pointer event needs \"down\", \"move\" or \"up\"");
    }
  } else if (j.contains("key")) {
    // The contains test comes first, since a const JSON object must not be indexed with a missing
    // key.
    if (!j["key"].is_string() || j["key"].get<std::string>().empty() || !j.contains("down") ||
        !j["down"].is_boolean())
      throw LoadError("a key event is {\"key\": NAME, \"down\": true|false}");
    only(2);
    e.kind = InputEvent::Kind::Key;
    e.name = j["key"].get<std::string>();
    e.down = j["down"].get<bool>();
  } else if (j.contains("mouse")) {
    only(1);
    e.kind = InputEvent::Kind::MouseMotion;
    e.value = finite_pair(j["mouse"], "mouse");
  } else if (j.contains("axis")) {
    if (!j["axis"].is_string() || !j.contains("value") || !j["value"].is_number())
      throw LoadError("a gamepad axis event is {\"axis\": NAME, \"value\": -1..1}");
    only(2);
    e.kind = InputEvent::Kind::GamepadAxis;
    e.name = j["axis"].get<std::string>();
    e.amount = j["value"].get<float>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(e.amount >= -1.0f && e.amount <= 1.0f))
      throw LoadError("a gamepad axis value is from -1 to 1");
  } else if (j.contains("screen")) {
    // Screen with dpi allows 2 keys. A misspelt dpi is not counted, so 2 keys meet a limit of 1
    // and the event is refused.
    only(1 + (j.contains("dpi") ? 1 : 0) + (j.contains("safe") ? 1 : 0));
    e.kind = InputEvent::Kind::ScreenSize;
    e.value = finite_pair(j["screen"], "screen");
    // Keeps the casts to int in apply_input_event exact: 1080.5 differs from its floor, 1080, and
    // is refused.
    if (!(e.value.x >= 1 && e.value.y >= 1 && e.value.x <= 16384 && e.value.y <= 16384) ||
        e.value.x != std::floor(e.value.x) || e.value.y != std::floor(e.value.y))
      throw LoadError("a screen size is two whole numbers from 1 to 16384");
    if (j.contains("dpi")) {
      if (!j["dpi"].is_number() || !(j["dpi"].get<float>() > 0 && j["dpi"].get<float>() < 10000))
        throw LoadError("\"dpi\" is a number of dots per inch above 0");
      e.amount = j["dpi"].get<float>();
    }
    if (j.contains("safe")) {
      const Json& s = j["safe"];
      if (!s.is_array() || s.size() != 4)
        throw LoadError("\"safe\" is the safe area's insets [left, right, bottom, top]");
      for (int i = 0; i < 4; ++i) {
        if (!s[i].is_number() || !(s[i].get<float>() >= 0 && s[i].get<float>() <= 16384))
          throw LoadError("\"safe\" insets are pixels from 0 to 16384");
        // Indices 0 to 3 are x, y, z and w, the order in which apply_input_event passes them to
        // set_safe_insets.
        e.insets[i] = s[i].get<float>();
      }
    }
  } else if (j.contains("focus_lost")) {
    only(1);
    e.kind = InputEvent::Kind::FocusLost;
  } else {
    throw LoadError("unknown input event " + j.dump());
  }
  return e;
}

}  // namespace engine
