#include "engine/packages/feedback/sound_switch.h"

#include <algorithm>
#include <cmath>

#include "engine/preferences.h"

namespace velmora::engine {
namespace {

// Stores `value` under `key` when it differs from what is stored (or nothing is); true if it did.
bool Store(const char* key, int value, int fallback) {
  Preferences& store = Preferences::Shared();
  if (store.HasKey(key) && store.GetInt(key, fallback) == value) return false;
  const bool changed = store.GetInt(key, fallback) != value;
  store.SetInt(key, value);
  // A failed commit keeps the value in memory; the store has logged the reason.
  (void)store.Flush();
  return changed;
}

}  // namespace

platform::Event<> SoundSwitch::OnChanged;

bool SoundSwitch::IsOn() { return Preferences::Shared().GetInt(kActiveKey, 1) != 0; }

void SoundSwitch::SetOn(bool on) {
  if (Store(kActiveKey, on ? 1 : 0, 1)) OnChanged.Raise();
}

float SoundSwitch::Volume() {
  return std::clamp(Preferences::Shared().GetInt(kVolumeKey, 100), 0, 100) / 100.0f;
}

void SoundSwitch::SetVolume(float volume) {
  const int percent = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f));
  if (Store(kVolumeKey, percent, 100)) OnChanged.Raise();
}

}  // namespace velmora::engine
