#pragma once
// RectTransform: where a user-interface element sits, relative to its parent element's rectangle
// (or to the whole screen under the canvas). Anchors and pivot are fractions of the parent's
// rectangle with (0, 0) at its bottom left and (1, 1) at its top right; `anchoredPosition` (the
// pivot's offset from the anchor point) and `sizeDelta` (size beyond the anchors' span) are in
// reference pixels, y up, scaled by the canvas. Equal anchors give a fixed-size element pinned to
// that point of the parent; anchors (0,0)-(1,1) with a zero sizeDelta fill the parent.
// The object's Transform local scale (x, y) scales the element about its pivot, children and text
// included (a punch tween on a text's scale makes the text bigger).

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/ui/ui_rect.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class Canvas;

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0, 0};
  glm::vec2 sizeDelta{100, 100};

  // This element's rectangle inside `parent` (screen pixels) at canvas scale `scale`, before its
  // own local scale.
  UiRect Layout(const UiRect& parent, float scale) const;
  // `rect` scaled about the pivot by the object's local scale.
  UiRect Scaled(const UiRect& rect) const;
  // The mean of the object's local x and y scale (for sizes inside the element: children, text).
  float ScaleMultiplier() const;
  // The element's rectangle on the current screen, through its parents up to its canvas; the whole
  // screen when it has no canvas above it. `scale` (optional) receives the reference-pixel scale
  // inside the element: the canvas's times every local scale on the way.
  UiRect ScreenRect(float* scale = nullptr) const;
  // The nearest canvas on this object or above it, or null.
  Canvas* canvas() const;

  static void Reflect(platform::TypeBuilder<RectTransform>& type);
};

}  // namespace velmora::engine
