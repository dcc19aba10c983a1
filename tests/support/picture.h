#pragma once
// A frame the window drew, as the window tests read it back: RGBA bytes,
// top row first, with the checks they make of what a player would see.
// Header-only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace engine::testing {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
  const std::uint8_t* at(int x, int y_from_top) const {
    return rgba.data() + (static_cast<std::size_t>(y_from_top) * width + x) * 4;
  }
};

// Blank: one colour covers almost everything.
inline double share_of_commonest_colour(const Picture& p) {
  std::map<std::uint32_t, int> counts;
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    ++counts[p.rgba[i] | (p.rgba[i + 1] << 8) | (p.rgba[i + 2] << 16)];
  int top = 0;
  for (const auto& [c, n] : counts) top = std::max(top, n);
  return static_cast<double>(top) / (static_cast<double>(p.width) * p.height);
}

}  // namespace engine::testing
