/*
 * Guards asset lookups in two ways: one check reads the name alone, the other asks the file system
 * where a path really leads.
 */
#include "platform/data/asset_name.h"

#include <filesystem>
#include <string>

namespace engine {

bool is_plain_asset_name(std::string_view name) {
  if (name.empty() || name.find('\\') != std::string_view::npos) return false;
  const std::filesystem::path p{std::string(name)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // A trailing slash, as in "shots/", shows up as an empty last part and is refused.
  for (const auto& part : p)
    if (part == ".." || part == "." || part.empty()) return false;
  return true;
}

bool real_path_inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path real_file = std::filesystem::canonical(file, ec);
  if (ec) return false;
  const std::filesystem::path real_folder = std::filesystem::canonical(folder, ec);
  if (ec) return false;
  // Comparing whole path parts avoids a prefix mistake: /a/bc against /a/b gives "../bc" and is
  // outside, while /a/b/c gives "c". The folder itself gives "." and does not count as inside.
  const std::filesystem::path rel = real_file.lexically_relative(real_folder);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace engine
