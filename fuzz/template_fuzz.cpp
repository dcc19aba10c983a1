// A template file: read, checked and copied into the scene once.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/data/prefab.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quiet();
  fuzzing::write_bytes(fuzzing::scratch() / "assets" / "templates" / "Fuzzed.json", data, size);
  // A fresh engine each time: its loader caches what it checked.
  engine::Engine game({fuzzing::scratch() / "assets", {}});
  try {
    const engine::Prefab prefab = engine::load_prefab(game, "Fuzzed");
    if (engine::GameObject* copy = game.instantiate(prefab, {}, {})) {
      // Held by reference: a copy may remove itself in its first frame.
      const engine::Ref<engine::GameObject> held(*copy);
      game.run_frames(1, 0.02f);
      if (engine::GameObject* still = held.get()) game.destroy(*still);
    }
    game.run_frames(1, 0.02f);
  } catch (const engine::LoadError&) {
  }
  return 0;
}
