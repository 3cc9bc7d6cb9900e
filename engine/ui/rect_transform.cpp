/*
 * Resolves an element's screen rectangle by walking up its Transform parents to collect their
 * RectTransforms, then laying these out from the outermost inwards. Each step places an element in
 * the rectangle before it, scales the result about the pivot and hands the accumulated pixel scale
 * on to the next.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <vector>

#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void RectTransform::Reflect(platform::TypeBuilder<RectTransform>& type) {
  type.Base<Component>()
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
}

UiRect RectTransform::Layout(const UiRect& parent, float scale) const {
  // Work y-up from the parent's bottom edge, then flip into screen space.
  const float left = parent.x + anchorMin.x * parent.width;
  const float right = parent.x + anchorMax.x * parent.width;
  const float bottom = anchorMin.y * parent.height;
  const float top = anchorMax.y * parent.height;
  const float width = right - left + sizeDelta.x * scale;
  const float height = top - bottom + sizeDelta.y * scale;
  // The pivot sits at the anchors' reference point (interpolated by the pivot) plus the offset.
  const float pivotX = left + (right - left) * pivot.x + anchoredPosition.x * scale;
  const float pivotY = bottom + (top - bottom) * pivot.y + anchoredPosition.y * scale;
  const float minX = pivotX - width * pivot.x;
  const float minYUp = pivotY - height * pivot.y;
  // In a 1080x1920 parent at the origin, with default anchors, pivot and size, scale 1 and offset
  // (0, 200), the pivot is 1160 up and the top edge 1210 up, so the screen y is 710.
  const float screenTop = parent.y + parent.height - (minYUp + height);
  return {minX, screenTop, width, height};
}

UiRect RectTransform::Scaled(const UiRect& rect) const {
  const Vector3 s = transform().localScale();
  if (s.x == 1.0f && s.y == 1.0f) return rect;
  const float px = rect.x + rect.width * pivot.x;
  const float py = rect.y + rect.height * (1.0f - pivot.y);  // the pivot counts y upwards
  // Only the magnitude counts, so a negative local scale neither mirrors the element nor flips the
  // sign of its size.
  const float w = rect.width * std::abs(s.x), h = rect.height * std::abs(s.y);
  return {px - w * pivot.x, py - h * (1.0f - pivot.y), w, h};
}

float RectTransform::ScaleMultiplier() const {
  const Vector3 s = transform().localScale();
  return (std::abs(s.x) + std::abs(s.y)) * 0.5f;
}

Canvas* RectTransform::canvas() const {
  return GetComponentInParent<Canvas>(true);
}

UiRect RectTransform::ScreenRect(float* scaleOut) const {
  const Canvas* c = canvas();
  float scale = c ? c->ScaleFactor(Screen::width(), Screen::height()) : 1.0f;
  std::vector<const RectTransform*> chain;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    // Objects without a RectTransform are passed over: the walk goes on above them, but their
    // position and scale do not affect the result.
    if (const RectTransform* r = t->gameObject().GetComponent<RectTransform>()) {
      if (c && &t->gameObject() == &c->gameObject()) break;  // the canvas itself spans the screen
      chain.push_back(r);
    }
  }
  UiRect rect = Canvas::ScreenRect(Screen::width(), Screen::height());
  // The chain was gathered from the element upwards, so it is read backwards: a parent's rectangle
  // and scale must be known before its child's layout.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    rect = (*it)->Scaled((*it)->Layout(rect, scale));
    // Multiplied in after the layout, so an element's local scale is not applied twice to itself
    // but does reach its children: under a parent scaled by 2, a sizeDelta of 100 adds 200 pixels
    // at canvas scale 1.
    scale *= (*it)->ScaleMultiplier();
  }
  if (scaleOut) *scaleOut = scale;
  return rect;
}

}  // namespace velmora::engine
