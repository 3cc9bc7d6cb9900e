/*
 * Draws a rectangle, or a sprite's picture, in full or cut to the fill amount; a partly filled
 * picture is cropped rather than squeezed, because rectangle and texture range shrink together.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/sprite.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void UiImage::Reflect(platform::TypeBuilder<UiImage>& type) {
  type.Base<Graphic>()
      .Field("sprite", &UiImage::sprite)
      .Field("type", &UiImage::type)
      .Field("fillMethod", &UiImage::fillMethod)
      .Field("fillAmount", &UiImage::fillAmount)
      .Field("cornerRadius", &UiImage::cornerRadius)
      .Method("SetFillAmount", &UiImage::SetFillAmount);
}

float UiImage::ClampedFill() const {
  // std::clamp lets NaN through, so it is caught first and counts as empty.
  return std::isnan(fillAmount) ? 0.0f : std::clamp(fillAmount, 0.0f, 1.0f);
}

void UiImage::Paint(UiPainter& painter, const UiRect& rect, float scale) const {
  const Color c = DrawColor();
  const Image* picture = sprite ? sprite->image() : nullptr;
  const float fill = type == ImageType::Filled ? ClampedFill() : 1.0f;
  if (fill <= 0.0f) return;
  if (type == ImageType::Filled && fillMethod == FillMethod::Radial360) {
    painter.FillPie(rect.center(), std::min(rect.width, rect.height) * 0.5f, 0.0f, 360.0f * fill,
                    c);
    return;
  }
  UiRect part = rect;
  glm::vec2 uvMin{0, 0}, uvMax{1, 1};
  if (type == ImageType::Filled && fillMethod == FillMethod::Horizontal) {
    part.width = rect.width * fill;
    uvMax.x = fill;
  } else if (type == ImageType::Filled && fillMethod == FillMethod::Vertical) {
    // Kept at the bottom: with height 100 and fill 0.25 the part is 25 high, starts 75 down, and
    // shows the texture from v = 0.75 to 1.
    part.height = rect.height * fill;
    part.y = rect.y + rect.height - part.height;
    uvMin.y = 1.0f - fill;
  }
  if (picture) {
    painter.Texture(part, *picture, uvMin, uvMax, c);
  } else {
    painter.FillRect(part, c, cornerRadius * scale);
  }
}

}  // namespace velmora::engine
