// The settings store's reader: whatever settings.json holds, opening gives
// a usable store and saving it works.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/data/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quiet();
  const auto folder = fuzzing::scratch() / "store";
  std::filesystem::remove_all(folder);
  fuzzing::write_bytes(folder / "settings.json", data, size);
  engine::SettingsStore store(folder);
  store.set("Cash", store.get("Cash") + 1);
  if (!store.save()) __builtin_trap();  // a readable folder must take a save
  return 0;
}
