/*
 * Packs named RGBA pictures into one pixel buffer and records where each landed. load reads a
 * folder and add takes pixels directly; both queue sprites in pending_, and pack lays out the
 * whole queue afresh, replacing pixels and frames. A sprite given to add is therefore found only
 * after pack, which load calls itself. Pointers from find must not be kept across a pack.
 */
#include "platform/render/sprite_atlas.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/render/png_file.h"

#ifndef GAME_UI_ART_DIR
#define GAME_UI_ART_DIR "ui-art"
#endif

namespace engine {

std::filesystem::path SpriteAtlas::build_art_folder(bool double_size) {
  return std::filesystem::path(GAME_UI_ART_DIR) / (double_size ? "2x" : "1x");
}

int SpriteAtlas::load(const std::filesystem::path& folder, float art_scale) {
  std::error_code ec;
  int count = 0;
  std::vector<std::filesystem::path> files;
  // The error_code overloads report a missing folder through ec instead of throwing, and the loop
  // then ends.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".png") files.push_back(it->path());
  // Directory order is unspecified; sorting makes the layout repeatable.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!read_png(file, w, h, rgba).empty() || w <= 0 || h <= 0) continue;
    add(file.stem().string(), w, h, std::move(rgba), art_scale);
    ++count;
  }
  pack();
  return count;
}

void SpriteAtlas::add(const std::string& name, int width, int height,
                      std::vector<std::uint8_t> rgba, float art_scale) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return;
  pending_.push_back({name, width, height, std::move(rgba), art_scale});
}

void SpriteAtlas::pack() {
  if (pending_.empty()) return;
  // Shelves, tallest first; a texel of clear space round every sprite keeps
  // the filtering of one from picking up its neighbours.
  constexpr int kPad = 2;
  // Everything added so far, packed afresh: a sprite added later (the tests'
  // own) joins the art already there.
  std::vector<Pending> all = pending_;
  std::stable_sort(all.begin(), all.end(),
                   [](const Pending& a, const Pending& b) { return a.height > b.height; });
  int width = 256;
  // At least as wide as the widest padded sprite, so each fits on an empty shelf.
  for (const Pending& p : all) width = std::max(width, p.width + 2 * kPad);
  long area = 0;
  for (const Pending& p : all)
    area += static_cast<long>(p.width + 2 * kPad) * (p.height + 2 * kPad);
  while (static_cast<long>(width) * width < area && width < 4096) width *= 2;
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = 0, y = 0, shelf = 0;
  for (const Pending& p : all) {
    // In a width of 256, sprites 100 wide take 104 each: two reach 208, and a third would reach
    // 312, so it starts the next shelf.
    if (x + p.width + 2 * kPad > width) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    places.push_back({x + kPad, y + kPad});
    x += p.width + 2 * kPad;
    shelf = std::max(shelf, p.height + 2 * kPad);
  }
  // Rounded up to a power of two: 300 rows become 512.
  int height = 1;
  while (height < y + shelf) height *= 2;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  frames_.clear();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Pending& p = all[i];
    // First in packing order, so the tallest of a name, then the earliest added. The others'
    // places stay clear.
    if (frames_.count(p.name)) continue;  // the first of a name wins
    const Place at = places[i];
    for (int row = 0; row < p.height; ++row)
      std::memcpy(&pixels_[(static_cast<std::size_t>(at.y + row) * width_ + at.x) * 4],
                  &p.rgba[static_cast<std::size_t>(row) * p.width * 4],
                  static_cast<std::size_t>(p.width) * 4);
    SpriteFrame f;
    f.uv_min = Vec2(static_cast<float>(at.x) / width_, static_cast<float>(at.y) / height_);
    f.uv_max = Vec2(static_cast<float>(at.x + p.width) / width_,
                    static_cast<float>(at.y + p.height) / height_);
    f.texels = Vec2(static_cast<float>(p.width), static_cast<float>(p.height));
    f.art_scale = p.art_scale > 0 ? p.art_scale : 1;
    // "panel_9" and "panel_9_dark" are sliced, "icon_96" is not.
    f.sliced =
        p.name.size() > 2 && (p.name.ends_with("_9") || p.name.find("_9_") != std::string::npos);
    frames_[p.name] = f;
  }
  ++generation_;
}

const SpriteFrame* SpriteAtlas::find(const std::string& name) const {
  if (name.empty()) return nullptr;
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : &it->second;
}

}  // namespace engine
