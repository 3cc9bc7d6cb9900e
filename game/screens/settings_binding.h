#pragma once
// SettingsBinding: the kept settings applied to the level being played, and the level's own
// switches written back to them: the HUD's haptic switch follows (and sets) the haptics setting,
// a level's aim-assist switch starts at (and sets) the aim-assist setting, and the player
// character calls the blade with the gesture chosen under Controls. Sound is for the
// audio layer to follow through GameSettings::Changed.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Toggle;
}

namespace velmora::game {

class SettingsBinding : public engine::Behaviour {
 public:
  static void Reflect(platform::TypeBuilder<SettingsBinding>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Apply();
  void HandleHapticSwitch(bool on);

  engine::Handle<engine::Toggle> aimAssist_;
  bool subscribed_ = false;
};

}  // namespace velmora::game
