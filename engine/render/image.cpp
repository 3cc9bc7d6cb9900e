#include "engine/render/image.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/storage/regular_files.h"

namespace velmora::engine {

glm::u8vec4 Image::At(int x, int y) const {
  // Rows have no padding: in a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  // The caller keeps x and y inside the picture.
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Image::WritePng(const std::string& path) const {
  if (Empty() || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  // Written beside the target first, so a failed write never leaves a truncated picture.
  const std::string temporary = path + ".part";
  if (!stbi_write_png(temporary.c_str(), width, height, 4, rgba.data(), width * 4)) {
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

Image Image::ReadPng(const std::string& path) {
  Image image;
  // Read by the checked read (a FIFO in a texture's place is not waited on), then decoded.
  const platform::Result<std::string> bytes =
      platform::ReadRegularFile(path, kMaxFileBytes, platform::Links::Follow);
  if (!bytes || bytes.value().size() > static_cast<std::size_t>(INT32_MAX)) return {};
  int channels = 0;
  unsigned char* pixels = stbi_load_from_memory(
      reinterpret_cast<const stbi_uc*>(bytes.value().data()), static_cast<int>(bytes.value().size()),
      &image.width, &image.height, &channels, 4);
  if (!pixels) return {};
  image.rgba.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace velmora::engine
