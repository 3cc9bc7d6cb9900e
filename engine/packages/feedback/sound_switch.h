#pragma once
// SoundSwitch: the player's sound setting as the engine sees it: on or off, and a volume. While it
// is off the feedback player asks for no sounds; the audio layer (engine/packages/links) scales
// its mix by the volume and goes quiet at once when the switch goes off. The game keeps the
// setting in its save (game/progress/game_settings.h) and sets this switch from it. On at full
// volume until set. Main thread only.

#include "platform/event/event.h"

namespace velmora::engine {

class SoundSwitch {
 public:
  static bool IsOn() { return on_; }
  /// 0..1.
  static float Volume() { return volume_; }
  /// Sets both (volume clamped to 0..1); raises OnChanged when either changed.
  static void Set(bool on, float volume);

  /// The switch or the volume changed.
  static platform::Event<> OnChanged;

 private:
  static bool on_;
  static float volume_;
};

}  // namespace velmora::engine
