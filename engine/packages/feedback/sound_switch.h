#pragma once
// SoundSwitch: the player's sound setting, beside the haptics switch and kept the same way: in the
// engine's preference store under "Velmora.Sound.Active" (1 on, 0 off; absent means on) and
// "Velmora.Sound.Volume" (percent, 0..100; absent means 100), committed when it changes. While the
// switch is off the feedback player asks for no sounds; the audio layer scales its mix by the
// volume and goes quiet when the switch goes off. Main thread only.

#include "platform/event/event.h"

namespace velmora::engine {

class SoundSwitch {
 public:
  static constexpr const char* kActiveKey = "Velmora.Sound.Active";
  static constexpr const char* kVolumeKey = "Velmora.Sound.Volume";

  static bool IsOn();
  static void SetOn(bool on);
  /// 0..1.
  static float Volume();
  static void SetVolume(float volume);

  /// The switch or the volume changed.
  static platform::Event<> OnChanged;
};

}  // namespace velmora::engine
