/*
 * Multiplies colour and tint channel by channel, alpha included, so a half-transparent colour
 * under a half-transparent tint draws at quarter opacity.
 */
#include "engine/ui/graphic.h"

#include "platform/registry/type_registry.h"

namespace velmora::engine {

void Graphic::Reflect(platform::TypeBuilder<Graphic>& type) {
  type.Base<Behaviour>()
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Method("SetAlpha", &Graphic::SetAlpha);
}

Color Graphic::DrawColor() const {
  return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
}

}  // namespace velmora::engine
