#pragma once
// SoundToggle: the user-interface switch for sound, beside the haptic switch. It flips the kept
// sound setting (game/progress/game_settings.h; the engine's sound switch follows it) and shows
// the switch.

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

class SoundToggle : public engine::Behaviour {
 public:
  engine::Sprite* enabledSprite = nullptr;
  engine::Sprite* disabledSprite = nullptr;
  engine::Handle<engine::UiImage> image;

  /// Flips the switch (the switch's button).
  void Toggle();

  static void Reflect(platform::TypeBuilder<SoundToggle>& t);

 protected:
  void Awake() override;

 private:
  void Show();
};

}  // namespace velmora::game
