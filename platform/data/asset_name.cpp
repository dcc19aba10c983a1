#include "platform/data/asset_name.h"

#include <filesystem>
#include <string>

namespace engine {

bool is_plain_asset_name(std::string_view name) {
  if (name.empty() || name.find('\\') != std::string_view::npos) return false;
  const std::filesystem::path p{std::string(name)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p)
    if (part == ".." || part == "." || part.empty()) return false;
  return true;
}

}  // namespace engine
