// A scenario script, over a small scene with a button and a counter.

#include <cstdint>
#include <sstream>

#include "app/runner/scenario_runner.h"
#include "fuzz/fuzz_support.h"
#include "platform/data/data_file.h"

namespace {
// Frames a script asks for, roughly: long runs are valid but tell the fuzzer
// nothing new and would only look like hangs.
double frames_asked(const engine::Json& script) {
  // Each entry adds up whichever of the three number fields it has, so one with "frames" 100 and
  // "steps" 20 counts as 120.
  double total = 0;
  // A script without a steps array counts as 0 and so still goes to the runner, which has to cope
  // with that shape too.
  if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array()) return 0;
  for (const engine::Json& step : script["steps"]) {
    if (!step.is_object()) continue;
    if (auto f = step.find("frames"); f != step.end() && f->is_number()) total += f->get<double>();
    // Simulated time is charged at a ten-thousandth of a second per frame: "seconds" 1 counts as
    // 10000 and is already over the limit of 5000.
    if (auto s = step.find("seconds"); s != step.end() && s->is_number())
      total += s->get<double>() / 1e-4;
    if (auto d = step.find("steps"); d != step.end() && d->is_number()) total += d->get<double>();
  }
  return total;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quiet();
  // Written once per process, on the first input; later inputs reuse the same two files.
  static const std::filesystem::path assets = [] {
    const auto dir = fuzzing::scratch() / "assets";
    const std::string scene =
        R"({"objects": [{"name": "Board", "components": [{"type": "AudioSource"}],
            "children": [{"name": "Hidden", "active": false}]}]})";
    const std::string build = R"({"scenes": ["Arena"]})";
    fuzzing::write_bytes(dir / "scenes" / "Arena.json",
                         reinterpret_cast<const std::uint8_t*>(scene.data()), scene.size());
    fuzzing::write_bytes(dir / "scenes" / "build.json",
                         reinterpret_cast<const std::uint8_t*>(build.data()), build.size());
    return dir;
  }();
  engine::Json script;
  // Only LoadError counts as an ordinary refusal; another exception type leaves the function and
  // ends the run.
  try {
    script = engine::parse_json_text(std::string(reinterpret_cast<const char*>(data), size),
                                     "script", engine::kScriptFileLimits.max_depth);
  } catch (const engine::LoadError&) {
    return 0;
  }
  if (frames_asked(script) > 5000) return 0;
  std::ostringstream out;
  app::ScenarioRunner runner({assets, std::nullopt}, out);
  runner.run(script);
  return 0;
}
