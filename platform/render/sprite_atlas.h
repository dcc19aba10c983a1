#pragma once
// The interface's drawn art: the PNGs the build rasterised from
// assets/ui/art/*.svg, packed into one RGBA atlas at start-up. No GL here:
// the renderer uploads the pixels, the draw list looks sprites up by name.
// With no folder (headless runs, the tests) the atlas is empty and every
// widget keeps its plain colour.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/rotation.h"

namespace engine {

struct SpriteFrame {
  Vec2 uv_min{0};  // atlas texels over its size; row 0 at the top
  Vec2 uv_max{0};
  Vec2 texels{0};       // the sprite's size in the atlas
  float art_scale = 1;  // atlas texels per reference pixel
  bool sliced = false;  // a 9-slice sprite (its name ends in "_9")
};

class SpriteAtlas {
 public:
  // Reference pixels a 9-slice sprite keeps at each corner.
  static constexpr float kSliceBorder = 32;

  // Packs every PNG of `folder` (named as its sprite) rasterised at
  // `art_scale` texels per reference pixel. Returns the number of sprites;
  // a missing folder gives none, a file that does not read is skipped.
  int load(const std::filesystem::path& folder, float art_scale);
  // Adds a sprite given as pixels (the tests' own art); pack() then packs
  // it with the rest.
  void add(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba,
           float art_scale);
  void pack();

  const SpriteFrame* find(const std::string& name) const;
  bool empty() const { return frames_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Changes whenever the pixels do, for the renderer to upload them again.
  std::uint32_t generation() const { return generation_; }

  // The build's folder of rasterised art at 1x or 2x the reference size.
  static std::filesystem::path build_art_folder(bool double_size);

 private:
  struct Pending {
    std::string name;
    int width, height;
    std::vector<std::uint8_t> rgba;
    float art_scale;
  };
  std::vector<Pending> pending_;  // every sprite added, kept to pack again
  std::unordered_map<std::string, SpriteFrame> frames_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
