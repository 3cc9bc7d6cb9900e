#pragma once
// SwitchPicture: the picture of an on/off switch in the user interface, one sprite for on and one
// for off on a UI image. The sound and haptic switches are such pictures.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Sprite;
class UiImage;
}  // namespace velmora::engine

namespace velmora::game {

class SwitchPicture : public engine::Behaviour {
 public:
  engine::Sprite* enabledSprite = nullptr;
  engine::Sprite* disabledSprite = nullptr;
  engine::Handle<engine::UiImage> image;

  static void Reflect(platform::TypeBuilder<SwitchPicture>& t);

 protected:
  /// Shows the sprite for `on` (nothing without an image).
  void ShowSwitch(bool on);
};

}  // namespace velmora::game
