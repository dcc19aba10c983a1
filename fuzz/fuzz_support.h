#pragma once
// What the fuzz targets share: a quiet log and a scratch folder of their own.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzzing {

// A folder for this process, made once and kept for the run.
const std::filesystem::path& scratch();
// Writes `size` bytes to `file`, replacing it.
void write_bytes(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size);
// Called first by every target: no log echo, the dummy SDL drivers.
void quiet();

}  // namespace fuzzing
