#include "game/sound_toggle.h"

#include "engine/packages/feedback/sound_switch.h"
#include "game/progress/game_settings.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SoundToggle::Awake() { ShowSwitch(engine::SoundSwitch::IsOn()); }

void SoundToggle::Toggle() {
  const bool on = !engine::SoundSwitch::IsOn();
  // The kept setting when the framework runs (the switch follows it), else the switch alone.
  if (GameSettings* settings = GameSettings::Running()) {
    settings->SetSoundOn(on);
  } else {
    engine::SoundSwitch::Set(on, engine::SoundSwitch::Volume());
  }
  ShowSwitch(engine::SoundSwitch::IsOn());
}

void SoundToggle::Reflect(platform::TypeBuilder<SoundToggle>& t) {
  t.Base<SwitchPicture>().Method("Toggle", &SoundToggle::Toggle);
}

}  // namespace velmora::game
