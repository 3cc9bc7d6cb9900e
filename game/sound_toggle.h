#pragma once
// SoundToggle: the user-interface switch for sound, beside the haptic switch. It flips the kept
// sound setting (game/progress/game_settings.h; the engine's sound switch follows it) and shows
// the switch.

#include "game/switch_picture.h"

namespace velmora::game {

class SoundToggle : public SwitchPicture {
 public:
  /// Flips the switch (the switch's button).
  void Toggle();

  static void Reflect(platform::TypeBuilder<SoundToggle>& t);

 protected:
  void Awake() override;
};

}  // namespace velmora::game
