#include "game/haptic_toggle.h"

#include "engine/packages/haptics/haptics.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_image.h"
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
  const bool changed = toggled_ != on;
  toggled_ = on;
  if (engine::UiImage* picture = image.Get())
    picture->SetSprite(on ? enabledSprite : disabledSprite);
  engine::Haptics::SetActive(on);
  if (changed) Changed.Raise(on);
}

void HapticToggle::Reflect(platform::TypeBuilder<HapticToggle>& t) {
  t.Base<engine::Behaviour>()
      .Field("enabledSprite", &HapticToggle::enabledSprite)
      .Field("disabledSprite", &HapticToggle::disabledSprite)
      .Field("image", &HapticToggle::image)
      .Method("Toggle", &HapticToggle::Toggle)
      .Method("ToggleHaptics", &HapticToggle::ToggleHaptics);
}

}  // namespace velmora::game
