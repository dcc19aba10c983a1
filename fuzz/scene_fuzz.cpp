// A scene file: read, staged, loaded and played for two frames. Any error
// must be the file's error, never a crash.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/core/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quiet();
  const auto file = fuzzing::scratch() / "assets" / "scenes" / "Fuzzed.json";
  fuzzing::write_bytes(file, data, size);
  // A fresh engine each time, so that nothing one input kept (a persistent
  // object, a pending call) carries into the next.
  engine::Engine game({fuzzing::scratch() / "assets", {}});
  if (game.load_scene_now(file.string()).empty()) game.run_frames(2, 0.02f);
  return 0;
}
