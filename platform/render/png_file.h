#pragma once
// PNG files of 8-bit RGBA pixels, rows top first (screenshots and the
// images the tests compare).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Returns an error message, or empty on success.
std::string write_png(const std::filesystem::path& file, int width, int height,
                      const std::vector<std::uint8_t>& rgba);
std::string read_png(const std::filesystem::path& file, int& width, int& height,
                     std::vector<std::uint8_t>& rgba);

}  // namespace engine
