#pragma once
// UiRect: an axis-aligned rectangle in screen pixels (origin top left, y downwards).

#include <glm/vec2.hpp>

namespace velmora::engine {

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;

  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
};

}  // namespace velmora::engine
