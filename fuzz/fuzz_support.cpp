/*
 * Keeps once-only setup in function-local statics, so a target can call scratch() and quiet() for
 * each input while the work happens once per process.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/core/log.h"

namespace fuzzing {

const std::filesystem::path& scratch() {
  // The process id keeps fuzzers running side by side out of each other's files.
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("mission-game-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void write_bytes(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void quiet() {
  static const bool done = [] {
    // The final 0 below leaves drivers already set in the environment alone.
    engine::Log::set_echo(false);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    return true;
  }();
  (void)done;
}

}  // namespace fuzzing
