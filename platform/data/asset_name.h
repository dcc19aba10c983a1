#pragma once
// Names of assets in data files (templates, sound clips) are looked up as
// files under their asset folder; a name must not reach outside it.

#include <filesystem>
#include <string_view>

namespace engine {

// A relative path of plain names: no root, no "." or "..", nothing empty,
// no backslash.
bool is_plain_asset_name(std::string_view name);

// True when `file` exists and, with every link followed, lies inside
// `folder` (with its links followed too).
bool real_path_inside(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace engine
