/*
 * Keeps one process-wide haptics setting and sends each new value through a single method that
 * updates the picture, the haptics package and the listeners.
 */
#include "game/haptic_toggle.h"

#include "engine/packages/haptics/haptics.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

bool HapticToggle::toggled_ = true;
platform::Event<bool> HapticToggle::Changed;

void HapticToggle::Awake() {
  ToggleHaptics(toggled_);
}

void HapticToggle::Toggle() {
  ToggleHaptics(!toggled_);
}

void HapticToggle::ToggleHaptics(bool on) {
  // Compared before the write: Awake passes the current value back in, which refreshes picture and
  // package without raising Changed.
  const bool changed = toggled_ != on;
  toggled_ = on;
  ShowSwitch(on);
  engine::Haptics::SetActive(on);
  if (changed) Changed.Raise(on);
}

void HapticToggle::Reflect(platform::TypeBuilder<HapticToggle>& t) {
  t.Base<SwitchPicture>()
      .Method("Toggle", &HapticToggle::Toggle)
      .Method("ToggleHaptics", &HapticToggle::ToggleHaptics);
}

}  // namespace velmora::game
