// Widgets used as a player would: pointer events at the widget's place on
// screen, which take effect in the next frame the script runs.

#include <cmath>
#include <filesystem>

#include "app/runner/runner_internal.h"
#include "platform/render/window.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/widget_driver.h"

namespace app::runner {

namespace {
// Fingers of a script are numbered 1 to 9, far from the driver's own pointer.
int finger_of(const Json& v) {
  if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 9)
    throw ScriptError("a finger is a whole number from 1 to 9");
  return engine::WidgetDriver::kDriverPointer + 100 + v.get<int>();
}

// Screen pixels per pixel of a gesture: 1, or with "reference": true the
// scale of the widget's canvas, so that a stick pushed or a swipe made in the
// layout's own pixels is the same gesture on a small screen and a large one
// (one script plays at 1280x720 and at 2400x1080). A missing widget counts 1:
// the driver then says what is wrong with it.
float gesture_scale(ScenarioRunner& r, const Json& step, const char* key) {
  if (!flag_arg(step, "reference")) return 1.0f;
  const engine::GameObject* o = r.engine().find_by_path(path_arg(step, key));
  const engine::RectTransform* rt = o ? o->get_component<engine::RectTransform>() : nullptr;
  return rt ? rt->scale_factor() : 1.0f;
}

// In a touch-only run a finger goes only where the glass is: the widget it
// takes lies wholly on the screen (a target cut by the screen's edge is a
// fault of the layout, however much of it a finger could still find), and a
// finger sliding `slide` pixels from its centre stays on the screen. A
// missing or hidden widget is left to the driver, which says what is wrong.
void check_on_glass(ScenarioRunner& r, const Json& step, const char* key,
                    const engine::Vec2& slide = engine::Vec2(0)) {
  if (!r.touch_only()) return;
  const std::string path = path_arg(step, key);
  const engine::GameObject* o = r.engine().find_by_path(path);
  const engine::RectTransform* rt = o ? o->get_component<engine::RectTransform>() : nullptr;
  if (!rt || !o->active_in_hierarchy()) return;
  const engine::Vec2 screen = r.engine().service<engine::Screen>().size();
  const engine::Rect rect = rt->screen_rect();
  constexpr float kSlack = 0.01f;  // pixels: rounding of a layout that fits exactly
  if (rect.min.x < -kSlack || rect.min.y < -kSlack || rect.max().x > screen.x + kSlack ||
      rect.max().y > screen.y + kSlack)
    throw ScriptError("\"" + path + "\" is cut by the screen's edge at " +
                      std::to_string(static_cast<int>(screen.x)) + "x" +
                      std::to_string(static_cast<int>(screen.y)));
  const engine::Vec2 end = rect.center() + slide;
  if (end.x < 0 || end.y < 0 || end.x > screen.x || end.y > screen.y)
    throw ScriptError("a finger slid from \"" + path + "\" would leave the screen");
}
}  // namespace

void register_window_steps() {
  auto& s = steps();
  s["click"] = [](ScenarioRunner& r, const Json& step) {
    check_on_glass(r, step, "click");
    const std::string error = engine::WidgetDriver::click(r.engine(), path_arg(step, "click"));
    if (!error.empty()) throw ScriptError(error);
  };
  s["slider"] = [](ScenarioRunner& r, const Json& step) {
    const float v = finite_float(ScenarioRunner::need(step, "value"), "value");
    check_on_glass(r, step, "slider");
    const std::string error =
        engine::WidgetDriver::move_slider(r.engine(), path_arg(step, "slider"), v);
    if (!error.empty()) throw ScriptError(error);
  };
  s["drag"] = [](ScenarioRunner& r, const Json& step) {
    engine::Vec2 delta;
    try {
      delta = engine::detail::read_vec<2>(ScenarioRunner::need(step, "delta"));
    } catch (const engine::LoadError& e) {
      throw ScriptError(std::string("\"delta\": ") + e.what());
    }
    int steps_count = 1;
    if (step.contains("steps"))
      steps_count = static_cast<int>(whole_in(step["steps"], "steps", 1, kMaxDragSteps));
    delta *= gesture_scale(r, step, "drag");
    check_on_glass(r, step, "drag", delta);
    const std::string error =
        engine::WidgetDriver::drag(r.engine(), path_arg(step, "drag"), delta, steps_count);
    if (!error.empty()) throw ScriptError(error);
  };
  // {"touch": "Canvas/PlayerControls/Fire", "finger": 1} keeps a finger down
  // on a widget (an on-screen fire button) until {"lift": 1}. With
  // "offset": [x, y] the finger then slides that many screen pixels from the
  // centre and stays there: an on-screen stick pushed and held. Offsets and
  // drags' deltas are screen pixels, or the canvas's reference pixels with
  // "reference": true.
  s["touch"] = [](ScenarioRunner& r, const Json& step) {
    const int finger = finger_of(step.value("finger", Json(1)));
    engine::Vec2 offset(0);
    if (step.contains("offset")) {
      try {
        offset = engine::detail::read_vec<2>(step["offset"]);
      } catch (const engine::LoadError& e) {
        throw ScriptError(std::string("\"offset\": ") + e.what());
      }
      if (std::fabs(offset.x) > kMaxTouchOffset || std::fabs(offset.y) > kMaxTouchOffset)
        throw ScriptError("\"offset\" is at most 10000 pixels each way");
    }
    offset *= gesture_scale(r, step, "touch");
    check_on_glass(r, step, "touch", offset);
    const std::string error =
        engine::WidgetDriver::press(r.engine(), path_arg(step, "touch"), finger, offset);
    if (!error.empty()) throw ScriptError(error);
  };
  // {"screenshot": "shots/hit.png"}: the frame the window drew last, as a
  // PNG (folders made as needed). Only in a windowed run.
  s["screenshot"] = [](ScenarioRunner& r, const Json& step) {
    if (!step["screenshot"].is_string() || step["screenshot"].get<std::string>().empty())
      throw ScriptError("\"screenshot\" must be a file name");
    engine::Window* window = r.window();
    if (!window) throw ScriptError("a screenshot needs the window (run-script --windowed)");
    const std::filesystem::path file = step["screenshot"].get<std::string>();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (const std::string error = window->screenshot(file); !error.empty())
      throw ScriptError(error);
    r.emit(Json{{"screenshot", file.string()}});
  };
  s["lift"] = [](ScenarioRunner& r, const Json& step) {
    engine::WidgetDriver::release(r.engine(), finger_of(step["lift"]));
  };
}

}  // namespace app::runner
