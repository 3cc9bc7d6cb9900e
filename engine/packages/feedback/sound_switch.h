#pragma once
// SoundSwitch: the player's sound setting as the engine sees it: on or off, and a volume, and the
// music's own switch and volume under it. While the sound is off the feedback player asks for no
// sounds; the audio layer (engine/packages/links) scales its mix by the volume and goes quiet at
// once when the switch goes off, and scales the music (soundtrack.h) by the music's volume, 0
// while its switch is off, which leaves the effects as they are. The game keeps the settings in
// its save (game/progress/game_settings.h) and sets this switch from them. All on at full volume
// until set. Main thread only.

#include "platform/event/event.h"

namespace velmora::engine {

class SoundSwitch {
 public:
  static bool IsOn() { return on_; }
  /// 0..1.
  static float Volume() { return volume_; }
  /// Sets both (volume clamped to 0..1); raises OnChanged when either changed.
  static void Set(bool on, float volume);
  static bool MusicOn() { return musicOn_; }
  /// 0..1, of the music's own loudness, under Volume().
  static float MusicVolume() { return musicVolume_; }
  /// Sets the music's switch and volume (clamped to 0..1); raises OnChanged when either changed.
  static void SetMusic(bool on, float volume);

  /// The switch or the volume changed.
  static platform::Event<> OnChanged;

 private:
  static bool on_;
  static float volume_;
  static bool musicOn_;
  static float musicVolume_;
};

}  // namespace velmora::engine
