#pragma once
// An 8-bit RGBA picture in memory, top row first: what screenshots are read into and written from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace velmora::engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes

  bool Empty() const { return width <= 0 || height <= 0; }
  // Colour at pixel (x, y), y counted from the top, components 0..255.
  glm::u8vec4 At(int x, int y) const;
  // Writes a PNG file; false (and nothing half-written left behind) when it cannot.
  [[nodiscard]] bool WritePng(const std::string& path) const;
  // Reads a PNG file of at most kMaxFileBytes; an empty image when it cannot (also at once for a
  // FIFO or device in its place).
  static Image ReadPng(const std::string& path);
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
};

}  // namespace velmora::engine
