// Virtual inputs set by name, as the game's input map would set them from a
// key, a stick or an on-screen button.

#include "app/runner/runner_internal.h"
#include "platform/input/virtual_input.h"

namespace app::runner {

void register_input_steps() {
  auto& s = steps();
  s["axis"] = [](ScenarioRunner& r, const Json& step) {
    const float v = finite_float(ScenarioRunner::need(step, "value"), "value");
    r.engine().service<engine::VirtualInput>().set_axis(input_name(step, "axis"), v);
  };
  s["hold"] = [](ScenarioRunner& r, const Json& step) {
    r.engine().service<engine::VirtualInput>().press(input_name(step, "hold"));
  };
  s["release"] = [](ScenarioRunner& r, const Json& step) {
    r.engine().service<engine::VirtualInput>().release(input_name(step, "release"));
  };
  // A tap: down in the next frame, up in the one after.
  s["press"] = [](ScenarioRunner& r, const Json& step) {
    const std::string name = input_name(step, "press");
    auto& input = r.engine().service<engine::VirtualInput>();
    input.press(name);
    input.queue([name](engine::VirtualInput& in) {
      in.queue([name](engine::VirtualInput& later) { later.release(name); });
    });
  };
}

}  // namespace app::runner
