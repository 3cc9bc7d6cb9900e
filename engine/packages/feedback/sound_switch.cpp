/*
 * Stores the sound and music settings in static members; both setters share one event without
 * arguments, so a listener reads the values back through the getters.
 */
#include "engine/packages/feedback/sound_switch.h"

#include <algorithm>

namespace velmora::engine {

platform::Event<> SoundSwitch::OnChanged;
bool SoundSwitch::on_ = true;
float SoundSwitch::volume_ = 1.0f;
bool SoundSwitch::musicOn_ = true;
float SoundSwitch::musicVolume_ = 1.0f;

void SoundSwitch::Set(bool on, float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  // Compared after clamping: at the default settings Set(true, 1.5f) becomes 1 and raises nothing.
  if (on == on_ && volume == volume_) return;
  on_ = on;
  volume_ = volume;
  OnChanged.Raise();
}

}  // namespace velmora::engine

namespace velmora::engine {

void SoundSwitch::SetMusic(bool on, float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (on == musicOn_ && volume == musicVolume_) return;
  musicOn_ = on;
  musicVolume_ = volume;
  OnChanged.Raise();
}

}  // namespace velmora::engine
