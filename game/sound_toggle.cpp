#include "game/sound_toggle.h"

#include "engine/packages/feedback/sound_switch.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_image.h"
#include "game/progress/game_settings.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SoundToggle::Awake() { Show(); }

void SoundToggle::Toggle() {
  const bool on = !engine::SoundSwitch::IsOn();
  // The kept setting when the framework runs (the switch follows it), else the switch alone.
  if (GameSettings* settings = GameSettings::Running()) {
    settings->SetSoundOn(on);
  } else {
    engine::SoundSwitch::Set(on, engine::SoundSwitch::Volume());
  }
  Show();
}

void SoundToggle::Show() {
  if (engine::UiImage* picture = image.Get())
    picture->SetSprite(engine::SoundSwitch::IsOn() ? enabledSprite : disabledSprite);
}

void SoundToggle::Reflect(platform::TypeBuilder<SoundToggle>& t) {
  t.Base<engine::Behaviour>()
      .Field("enabledSprite", &SoundToggle::enabledSprite)
      .Field("disabledSprite", &SoundToggle::disabledSprite)
      .Field("image", &SoundToggle::image)
      .Method("Toggle", &SoundToggle::Toggle);
}

}  // namespace velmora::game
