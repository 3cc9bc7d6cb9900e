#pragma once
// UiPainter: what user-interface elements draw with. The UI system paints through ImGui's draw
// lists onto the frame; tests and benchmarks can paint into a recorder instead.
// Positions are screen pixels (origin top left, y downwards).

#include <glm/vec2.hpp>

#include "engine/math.h"
#include "engine/ui/ui_rect.h"

namespace velmora::engine {

struct Image;

class UiPainter {
 public:
  virtual ~UiPainter() = default;
  virtual void FillRect(const UiRect& rect, Color color, float rounding = 0) = 0;
  // A texture stretched over `rect`, showing the part between uvMin and uvMax (0..1, top left
  // first), multiplied by `color`.
  virtual void Texture(const UiRect& rect, const Image& texture, glm::vec2 uvMin, glm::vec2 uvMax,
                       Color color) = 0;
  // A pie filled clockwise from `startDegrees` (0 = up) over `sweepDegrees`.
  virtual void FillPie(glm::vec2 center, float radius, float startDegrees, float sweepDegrees,
                       Color color) = 0;
  virtual void Circle(glm::vec2 center, float radius, Color color, bool filled,
                      float thickness) = 0;
  // One line of UTF-8 text with its top left at `position`, at font size `size` pixels.
  virtual void Text(glm::vec2 position, float size, Color color, const char* begin,
                    const char* end) = 0;
};

}  // namespace velmora::engine
