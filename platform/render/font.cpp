/*
 * Turns code points into coverage bitmaps packed in one atlas, and strings into centred lines of
 * placed glyphs. layout decodes the text and asks glyph for each character; glyph answers from its
 * cache or rasterises through FreeType, packs the bitmap and widens the range of dirty rows. A
 * successful open has to come first, since without a face there is nothing to draw. Clearing the
 * atlas empties the cache and raises the generation, which is how layout notices that its glyph
 * pointers have died.
 */
#include "platform/render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/utf8.h"

namespace engine {

struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  mutable int size = 0;
  ~Face() {
    // The face goes first: FT_Done_FreeType destroys the faces its library still owns, so the
    // reverse order would release this one twice.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// The size fills the upper 32 bits and the code point the lower, so one character at two sizes
// makes two entries.
std::uint64_t glyph_key(char32_t cp, int size) {
  return (static_cast<std::uint64_t>(size) << 32) | cp;
}

// Decodes UTF-8 that utf8_sanitized has made valid.
char32_t decode(std::string_view ch) {
  // Expects one whole character. The bytes E4 B8 AD give 0x4000 | 0xE00 | 0x2D, which is U+4E2D.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(ch[i]); };
  if (ch.size() == 1) return b(0);
  if (ch.size() == 2) return ((b(0) & 0x1f) << 6) | (b(1) & 0x3f);
  if (ch.size() == 3) return ((b(0) & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3f) << 12) | ((b(2) & 0x3f) << 6) | (b(3) & 0x3f);
}

}  // namespace

Font::Font() : atlas_(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0) {
  clear_atlas();
}
Font::~Font() = default;

std::filesystem::path Font::find_default_font() {
  if (const char* env = std::getenv("MISSION_GAME_FONT"); env && *env) return env;
  const char* candidates[] = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
      "/usr/share/fonts/truetype/arphic/uming.ttc",
  };
  for (const char* c : candidates)
    if (std::filesystem::exists(c)) return c;
  return {};
}

// Works on a local Face and takes it over only on success, so after an error the font opened
// before stays in use.
std::string Font::open(const std::filesystem::path& file) {
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) return "FreeType could not start";
  if (file.empty()) return "no font file (install fonts-wqy-microhei or set MISSION_GAME_FONT)";
  if (FT_New_Face(face->library, file.c_str(), 0, &face->face) != 0)
    return "cannot read the font " + file.string();
  face_ = std::move(face);
  glyphs_.clear();
  clear_atlas();
  return {};
}

bool Font::is_open() const {
  return face_ != nullptr;
}

// FreeType keeps one current size per face, so every measurement or rasterisation sets it first;
// the remembered size skips repeats.
bool Font::set_size(int pixel_size) const {
  if (!face_) return false;
  if (face_->size == pixel_size) return true;
  if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return false;
  face_->size = pixel_size;
  return true;
}

float Font::line_height(int pixel_size) const {
  if (!set_size(pixel_size)) return static_cast<float>(pixel_size);
  // FreeType gives these metrics in 1/64 pixel: 1536 means 24 pixels.
  return static_cast<float>(face_->face->size->metrics.height) / 64.0f;
}

float Font::ascender(int pixel_size) const {
  if (!set_size(pixel_size)) return static_cast<float>(pixel_size);
  return static_cast<float>(face_->face->size->metrics.ascender) / 64.0f;
}

void Font::clear_atlas() {
  std::fill(atlas_.begin(), atlas_.end(), 0);
  // Texel (0,0) .. (1,1) stays fully covered: the renderer draws solid
  // shapes through it with the same shader as text.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) atlas_[static_cast<std::size_t>(y) * kAtlasSize + x] = 255;
  glyphs_.clear();
  shelf_x_ = 4;
  shelf_y_ = 0;
  shelf_height_ = 2;
  dirty_first_ = 0;
  dirty_last_ = kAtlasSize - 1;
  ++generation_;
}

std::pair<int, int> Font::take_dirty_rows() {
  const std::pair<int, int> rows{dirty_first_, dirty_last_};
  dirty_first_ = kAtlasSize;
  dirty_last_ = -1;
  return rows;
}

const Glyph* Font::glyph(char32_t cp, int pixel_size) {
  pixel_size = std::clamp(pixel_size, 1, 256);
  if (auto it = glyphs_.find(glyph_key(cp, pixel_size)); it != glyphs_.end()) return &it->second;
  if (!set_size(pixel_size)) return nullptr;
  FT_Face f = face_->face;
  // A code point that fails to load falls back to code 0; the result is null only if that fails
  // too.
  if (FT_Load_Char(f, cp, FT_LOAD_RENDER) != 0 && FT_Load_Char(f, 0, FT_LOAD_RENDER) != 0)
    return nullptr;
  const FT_Bitmap& bm = f->glyph->bitmap;
  Glyph g;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.bearing_x = f->glyph->bitmap_left;
  g.bearing_y = f->glyph->bitmap_top;
  g.advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
  if (g.width + 2 > kAtlasSize || g.height + 2 > kAtlasSize) return nullptr;
  // One texel of space around each glyph so that filtering never bleeds.
  if (shelf_x_ + g.width + 1 > kAtlasSize) {
    shelf_y_ += shelf_height_ + 1;
    shelf_x_ = 0;
    shelf_height_ = 0;
  }
  // No shelf is left below. Starting over invalidates every Glyph pointer handed out so far, then
  // the retry packs into the cleared atlas.
  if (shelf_y_ + g.height + 1 > kAtlasSize) {
    clear_atlas();
    return glyph(cp, pixel_size);
  }
  g.atlas_x = shelf_x_;
  g.atlas_y = shelf_y_;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      std::uint8_t v = bm.buffer[y * bm.pitch + x];
      // One bit per pixel, highest bit first: x = 10 reads bit 5 of byte 1.
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        v = (bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      atlas_[static_cast<std::size_t>(g.atlas_y + y) * kAtlasSize + g.atlas_x + x] = v;
    }
  shelf_x_ += g.width + 1;
  shelf_height_ = std::max(shelf_height_, g.height);
  dirty_first_ = std::min(dirty_first_, g.atlas_y);
  dirty_last_ = std::max(dirty_last_, g.atlas_y + g.height);
  // An unordered_map keeps its elements in place when it grows, so this pointer holds until
  // glyphs_ is cleared.
  return &glyphs_.emplace(glyph_key(cp, pixel_size), g).first->second;
}

bool Font::layout(std::string_view utf8, int pixel_size, const Vec2& box_min, const Vec2& box_size,
                  std::vector<PlacedGlyph>& out) {
  if (!face_ || utf8.empty()) return true;
  pixel_size = std::clamp(pixel_size, 1, 256);
  const std::uint32_t gen = generation_;
  const std::size_t first = out.size();
  const float line = line_height(pixel_size);
  const float asc = ascender(pixel_size);
  struct Line {
    std::size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  float pen = 0;
  std::size_t line_begin = first;
  int line_index = 0;
  auto end_line = [&] {
    lines.push_back({line_begin, out.size(), pen});
    line_begin = out.size();
    pen = 0;
    ++line_index;
  };
  for (const std::string& ch : utf8_characters(utf8_sanitized(utf8))) {
    const char32_t cp = decode(ch);
    if (cp == '\n') {
      end_line();
      continue;
    }
    if (cp == '\r') continue;
    const Glyph* g = glyph(cp, pixel_size);
    if (!g) continue;
    // The test on pen lets a character wider than the box stand alone on its line instead of
    // leaving an empty line before it.
    if (pen > 0 && pen + g->advance > box_size.x) end_line();
    // y is set once the number of lines is known: for now the line's index.
    out.push_back({Vec2(pen + static_cast<float>(g->bearing_x), static_cast<float>(line_index)),
                   Vec2(static_cast<float>(g->width), static_cast<float>(g->height)), g});
    pen += g->advance;
  }
  end_line();
  // A refill killed the pointers placed so far. Only this call's glyphs are removed; those from
  // earlier calls in `out` are stale as well, so the caller starts the whole frame again.
  if (generation_ != gen) {
    out.resize(first);
    return false;
  }
  const float block = line * static_cast<float>(lines.size());
  // With a box from y = 100, 60 high, and two lines of 20, top is 100 + 30 + 20 = 150; an ascender
  // of 16 puts the baselines at 134 and 114.
  const float top = box_min.y + box_size.y * 0.5f + block * 0.5f;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const float baseline = std::round(top - asc - line * static_cast<float>(li));
    const float x0 = std::round(box_min.x + (box_size.x - lines[li].width) * 0.5f);
    for (std::size_t i = lines[li].begin; i < lines[li].end; ++i) {
      PlacedGlyph& p = out[i];
      p.min.x += x0;
      p.min.y = baseline + static_cast<float>(p.glyph->bearing_y - p.glyph->height);
    }
  }
  return true;
}

}  // namespace engine
