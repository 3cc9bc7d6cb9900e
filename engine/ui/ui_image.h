#pragma once
// UiImage (content type "Image"): a rectangle of colour or a sprite, optionally filled only in
// part: with type Filled, `fillAmount` (clamped to 0..1) shows that share of it, from the left
// (Horizontal), from the bottom (Vertical) or clockwise from the top (Radial360; a sprite is then
// drawn as its colour only).

#include "engine/ui/graphic.h"

namespace velmora::engine {

class Sprite;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UiImage : public Graphic {
 public:
  Sprite* sprite = nullptr;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.0f;
  float cornerRadius = 0;  // reference pixels, plain colour only

  void SetSprite(Sprite* s) { sprite = s; }
  void SetFillAmount(float amount) { fillAmount = amount; }
  // fillAmount clamped to 0..1.
  float ClampedFill() const;

  void Paint(UiPainter& painter, const UiRect& rect, float scale) const override;
  static void Reflect(platform::TypeBuilder<UiImage>& type);
};

}  // namespace velmora::engine
