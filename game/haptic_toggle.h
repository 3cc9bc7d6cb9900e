#pragma once
// HapticToggle: the user-interface switch for haptic feedback. The setting is one value for the
// whole process, on at every start of the application and not saved by this switch (whoever
// keeps settings listens to Changed and sets it back at start); a new scene's switch shows the
// current value.

#include "game/switch_picture.h"
#include "platform/event/event.h"

namespace velmora::game {

class HapticToggle : public SwitchPicture {
 public:
  /// Flips the setting (the switch's button).
  void Toggle();
  /// Sets the setting, the picture and the haptics package's switch.
  void ToggleHaptics(bool on);
  static bool toggled() { return toggled_; }
  /// Raised with the new value whenever the setting changes.
  static platform::Event<bool> Changed;

  static void Reflect(platform::TypeBuilder<HapticToggle>& t);

 protected:
  void Awake() override;

 private:
  static bool toggled_;
};

}  // namespace velmora::game
