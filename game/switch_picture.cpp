/*
 * Points one image at either of two sprites. Nothing here decides when: a subclass calls
 * ShowSwitch, as SoundToggle does on Awake and after each toggle.
 */
#include "game/switch_picture.h"

#include "engine/ui/sprite.h"
#include "engine/ui/ui_image.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SwitchPicture::ShowSwitch(bool on) {
  if (engine::UiImage* picture = image.Get())
    picture->SetSprite(on ? enabledSprite : disabledSprite);
}

void SwitchPicture::Reflect(platform::TypeBuilder<SwitchPicture>& t) {
  t.Base<engine::Behaviour>()
      .Field("enabledSprite", &SwitchPicture::enabledSprite)
      .Field("disabledSprite", &SwitchPicture::disabledSprite)
      .Field("image", &SwitchPicture::image);
}

}  // namespace velmora::game
