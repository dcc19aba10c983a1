/*
 * Writes and reads whole pictures through libpng's simplified API, whose png_image carries the
 * size, the pixel format and the error text. A libpng failure comes back as a message.
 */
#include "platform/render/png_file.h"

#include <png.h>

namespace engine {
std::string write_png(const std::filesystem::path& file, int width, int height,
                      const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return "no picture to write";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr))
    return "cannot write " + file.string() + ": " + image.message;
  return {};
}

std::string read_png(const std::filesystem::path& file, int& width, int& height,
                     std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str()))
    return "cannot read " + file.string() + ": " + image.message;
  // Set after the header is read, which fills in the file's own format, and before the size is
  // computed from it. libpng then converts grey or palette files to four bytes per pixel.
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return "cannot read " + file.string() + ": " + image.message;
  }
  // Set on success alone; a failed read may still have resized rgba.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return {};
}

}  // namespace engine
