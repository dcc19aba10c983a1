// The WAV decoder, from bytes in memory.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quiet();
  try {
    engine::decode_wav({data, size}, "fuzzed", "fuzzed.wav");
  } catch (const engine::AudioFileError&) {
  }
  return 0;
}
