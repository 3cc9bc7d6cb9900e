/*
 * Keeps the running GameSettings and the level's switches in step in both directions. A switch
 * that changes writes its setting, and the settings' Changed event runs Apply, which pushes the
 * kept values onto the HUD, the player character and the aim-assist switch. Start subscribes and
 * then applies once; OnDestroy takes the handlers off again.
 */
#include "game/screens/settings_binding.h"

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/haptics/haptics.h"
#include "engine/ui/toggle.h"
#include "game/haptic_toggle.h"
#include "game/non_physics_character.h"
#include "game/progress/game_settings.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SettingsBinding::Start() {
  GameSettings* settings = GameSettings::Running();
  if (!settings) return;
  if (engine::GameObject* level = engine::GameObject::Find("Aim Assist Toggle"))
    aimAssist_ = level->GetComponent<engine::Toggle>();
  if (engine::Toggle* toggle = aimAssist_.Get())
    toggle->onValueChanged.AddListener(
        [](bool on) {
          if (GameSettings* s = GameSettings::Running()) s->SetAimAssist(on);
        },
        this);
  // This event belongs to the class, not to one toggle, so a handler left on it would outlive this
  // object; OnDestroy removes it before its early return.
  HapticToggle::Changed.Add(this, &SettingsBinding::HandleHapticSwitch);
  settings->Changed.Add(this, &SettingsBinding::Apply);
  subscribed_ = true;
  Apply();
}

void SettingsBinding::OnDestroy() {
  HapticToggle::Changed.Remove(this, &SettingsBinding::HandleHapticSwitch);
  if (engine::Toggle* toggle = aimAssist_.Get()) toggle->onValueChanged.RemoveListener(this);
  if (!subscribed_) return;
  if (GameSettings* settings = GameSettings::Running())
    settings->Changed.Remove(this, &SettingsBinding::Apply);
}

// The aim-assist switch is set only when it differs from the setting. A change that began at the
// switch therefore ends here instead of going round again.
void SettingsBinding::Apply() {
  const GameSettings* settings = GameSettings::Running();
  if (!settings) return;
  // A HUD switch is given the value itself so that it shows it; without one, the haptics package
  // is set directly.
  if (HapticToggle* hud = engine::FindObjectOfType<HapticToggle>()) {
    hud->ToggleHaptics(settings->haptics());
  } else {
    engine::Haptics::SetActive(settings->haptics());
  }
  // One call gesture in every level: the player's, whatever the level's template says.
  if (NonPhysicsCharacter* player = engine::FindObjectOfType<NonPhysicsCharacter>())
    player->summonStyle = settings->summonStyle();
  // The level's switch tells the thrower itself (its change event is bound in the level).
  if (engine::Toggle* toggle = aimAssist_.Get())
    if (toggle->isOn != settings->aimAssist()) toggle->SetIsOn(settings->aimAssist());
}

void SettingsBinding::HandleHapticSwitch(bool on) {
  if (GameSettings* settings = GameSettings::Running()) settings->SetHaptics(on);
}

void SettingsBinding::Reflect(platform::TypeBuilder<SettingsBinding>& t) {
  t.Base<engine::Behaviour>();
}

}  // namespace velmora::game
