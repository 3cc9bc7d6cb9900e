#pragma once
// Haptics: the device's vibration, behind one on/off switch that the player controls.
//
// The switch is kept in the engine's preference store under "Velmora.Haptics.Active" (1 on,
// 0 off; absent means on) and committed when it changes, so it survives a restart. Pulses asked
// for while the switch is off are dropped. The platform layer (a phone's vibrator, a desktop
// rumble, a test) subscribes to OnPulse and plays what reaches it.
// Threads: main thread only.

#include <string>

#include "platform/event/event_front.h"

namespace velmora::engine {

enum class HapticType {
  Selection,  ///< the lightest tick (toggles, pickers)
  Light,
  Medium,
  Heavy,
  Success,
  Warning,
  Failure,
};

struct HapticPulse {
  HapticType type = HapticType::Light;
  float amplitude = 1.0f;  ///< 0..1
  float duration = 0.05f;  ///< seconds
};

class Haptics {
 public:
  static constexpr const char* kPreferenceKey = "Velmora.Haptics.Active";

  /// The switch (reads the preference store: on unless switched off).
  static bool IsActive();
  /// Sets the switch and commits it to the preference store when it changed. A store that cannot
  /// commit keeps the value in memory (the store logs why).
  static void SetActive(bool active);

  /// Raises OnPulse with `pulse` (amplitude clamped to 0..1) when the switch is on; returns whether
  /// it did.
  static bool Play(const HapticPulse& pulse);

  /// Pulses that passed the switch, for the platform's vibrator. Kept by the running runtime
  /// (engine/runtime_owned.h), as OnActiveChanged.
  static const platform::EventFront<const HapticPulse&> OnPulse;
  /// The switch changed (argument: the new state).
  static const platform::EventFront<bool> OnActiveChanged;
};

}  // namespace velmora::engine

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {
/// Registers the enumeration HapticType in assembly "velmora.engine.haptics".
void RegisterHapticsTypes(platform::TypeRegistry& registry);
}  // namespace velmora::engine
