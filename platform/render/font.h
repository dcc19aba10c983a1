#pragma once
// Text drawn from a TrueType/OpenType font through FreeType: glyphs are
// rasterised on first use at the pixel size asked for and packed into one
// coverage atlas (8 bits per texel) that the renderer uploads as a texture.
//
// The game's texts are Chinese, so the font is a CJK one installed from
// Debian (fonts-wqy-microhei), found by find_default_font(); the environment
// variable MISSION_GAME_FONT names another file. A character the font lacks
// is drawn as the font's missing-glyph box.
//
// When the atlas is full it is cleared and refilled with what the next
// frames need; generation() changes then, and glyph places taken before are
// no longer valid.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/rotation.h"

namespace engine {

struct Glyph {
  // Place in the atlas, texels.
  int atlas_x = 0, atlas_y = 0, width = 0, height = 0;
  // From the pen position on the baseline to the bitmap's top-left corner,
  // pixels, y upwards.
  int bearing_x = 0, bearing_y = 0;
  float advance = 0;  // pixels
};

// One glyph placed on the screen (pixels, origin bottom-left, y up).
struct PlacedGlyph {
  Vec2 min;   // bottom-left corner
  Vec2 size;  // pixels
  const Glyph* glyph;
};

class Font {
 public:
  static constexpr int kAtlasSize = 1024;

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The first CJK font found in the usual Debian places, or empty.
  static std::filesystem::path find_default_font();
  // Opens a font file; returns an error message, or empty on success.
  std::string open(const std::filesystem::path& file);
  bool is_open() const;

  // The glyph of a code point at a pixel size (1..256), rasterised into the
  // atlas on first use. Null when there is no font or the atlas cannot take
  // it even when empty.
  const Glyph* glyph(char32_t code_point, int pixel_size);
  // Distance between baselines at a pixel size.
  float line_height(int pixel_size) const;
  // Height of the tallest glyphs above the baseline at a pixel size.
  float ascender(int pixel_size) const;

  // Lays out UTF-8 text in `box` (screen pixels): lines broken at '\n' and
  // wherever the next character would cross the box's right edge (Chinese
  // has no spaces to break at), each line centred across the box, the block
  // centred in height. Appends to `out`; returns false when the atlas was
  // refilled meanwhile (lay the frame out again).
  bool layout(std::string_view utf8, int pixel_size, const Vec2& box_min, const Vec2& box_size,
              std::vector<PlacedGlyph>& out);

  // The atlas texels (kAtlasSize x kAtlasSize, row 0 at the top) and the rows
  // changed since the last call to take_dirty_rows (first, last; empty when
  // first > last).
  const std::vector<std::uint8_t>& atlas() const { return atlas_; }
  std::pair<int, int> take_dirty_rows();
  std::uint32_t generation() const { return generation_; }

 private:
  struct Face;
  bool set_size(int pixel_size) const;
  void clear_atlas();

  std::unique_ptr<Face> face_;
  std::vector<std::uint8_t> atlas_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  // Shelf packing: the current row's top and height, and the pen on it.
  int shelf_y_ = 0, shelf_height_ = 0, shelf_x_ = 0;
  int dirty_first_ = 0, dirty_last_ = -1;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
