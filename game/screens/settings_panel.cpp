/*
 * Puts the kept settings on screen and turns the player's input into calls on GameSettings and
 * GameProgress. Data runs in a circle: a control calls a setter, the settings' Changed event calls
 * Refresh, and Refresh redraws the controls from the stored values, so the panel holds no setting
 * of its own. Awake wires the toggles, while the subscription to Changed waits for Open. Resetting
 * progress takes two steps through a confirmation panel.
 */
#include "game/screens/settings_panel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {
// SettingsBinding searches for the same object name, so a rename has to be made there and in the
// levels too.
constexpr const char* kLevelAimAssistSwitch = "Aim Assist Toggle";
}

// The switch has no default, which lets a compiler warn about a style added without a name. A
// value outside the enumerators falls through to the empty text.
const char* SettingsPanel::SummonStyleName(SummonStyle style) {
  switch (style) {
    case SummonStyle::Hold:
      return "HOLD";
    case SummonStyle::TapAndHold:
      return "TAP + HOLD";
    case SummonStyle::TapOrHold:
      return "TAP + PRESS";
    case SummonStyle::Release:
      return "LIFT";
    case SummonStyle::DoubleTap:
      return "DOUBLE TAP";
  }
  return "";
}

const char* SettingsPanel::SummonStyleHint(SummonStyle style) {
  switch (style) {
    case SummonStyle::Hold:
      return "Call the blade: hold a finger still";
    case SummonStyle::TapAndHold:
      return "Call the blade: tap, then hold";
    case SummonStyle::TapOrHold:
      return "Call the blade: tap, then press";
    case SummonStyle::Release:
      return "Call the blade: lift a finger";
    case SummonStyle::DoubleTap:
      return "Call the blade: tap twice";
  }
  return "";
}

// Searched by name at each call, so the answer follows the scene being played; Open uses it to
// show or hide the row.
bool SettingsPanel::LevelOffersAimAssist() {
  return engine::GameObject::Find(kLevelAimAssistSwitch) != nullptr;
}

// The colours set in the content are read here, before ShowVolume can replace them with
// mutedColor; read any later, a muted colour could be taken for the normal one.
void SettingsPanel::Awake() {
  if (volumeFill) fillColor_ = volumeFill->color;
  if (volumeText) valueColor_ = volumeText->color;
  if (musicVolumeFill) musicFillColor_ = musicVolumeFill->color;
  if (musicVolumeText) musicValueColor_ = musicVolumeText->color;
  // The four listeners capture nothing and look up the settings when they fire, so they hold no
  // pointer that could go stale and do nothing while no settings run. Each is registered under
  // this panel together with a name of its own.
  if (musicToggle)
    musicToggle->onValueChanged.AddListener(
        [](bool on) {
          if (GameSettings* s = GameSettings::Running()) s->SetMusicOn(on);
        },
        this, "music");
  if (soundToggle)
    soundToggle->onValueChanged.AddListener(
        [](bool on) {
          if (GameSettings* s = GameSettings::Running()) s->SetSoundOn(on);
        },
        this, "sound");
  if (hapticsToggle)
    hapticsToggle->onValueChanged.AddListener(
        [](bool on) {
          if (GameSettings* s = GameSettings::Running()) s->SetHaptics(on);
        },
        this, "haptics");
  if (aimAssistToggle)
    aimAssistToggle->onValueChanged.AddListener(
        [](bool on) {
          if (GameSettings* s = GameSettings::Running()) s->SetAimAssist(on);
        },
        this, "aimAssist");
}

// The flag is set only once the handler has really been added. Each Open therefore tries again
// until the settings exist, and after that adds no second handler.
void SettingsPanel::Subscribe() {
  // The services exist only once the Core runs, which may be after this panel woke.
  if (subscribed_) return;
  if (GameSettings* s = GameSettings::Running()) {
    s->Changed.Add(this, &SettingsPanel::Refresh);
    subscribed_ = true;
  }
}

void SettingsPanel::OnDestroy() {
  if (GameSettings* s = GameSettings::Running()) s->Changed.Remove(this, &SettingsPanel::Refresh);
}

bool SettingsPanel::isOpen() const {
  return panel && panel->activeSelf();
}

// Leftovers of the previous visit, an open question or the reset message, are cleared first, and
// the values are refreshed before the panel becomes visible. Without running settings the panel
// still opens, with its controls as they were.
void SettingsPanel::Open() {
  Subscribe();
  if (confirmPanel) confirmPanel->SetActive(false);
  if (resetText) resetText->SetText("");
  if (aimAssistRow) aimAssistRow->SetActive(LevelOffersAimAssist());
  Refresh();
  if (panel) panel->SetActive(true);
}

void SettingsPanel::Close() {
  if (confirmPanel) confirmPanel->SetActive(false);
  if (panel) panel->SetActive(false);
}

// Toggles are set without notifying, because a notification would run the listeners from Awake and
// write the value just read back into the settings.
void SettingsPanel::Refresh() {
  const GameSettings* s = GameSettings::Running();
  if (!s) return;
  if (soundToggle) soundToggle->SetIsOnWithoutNotify(s->soundOn());
  if (hapticsToggle) hapticsToggle->SetIsOnWithoutNotify(s->haptics());
  if (aimAssistToggle) aimAssistToggle->SetIsOnWithoutNotify(s->aimAssist());
  if (musicToggle) musicToggle->SetIsOnWithoutNotify(s->musicOn());
  // The sound bar is muted by the sound switch alone, the music bar by either switch: with sound
  // off and music on, both bars are muted though the music toggle still shows on.
  ShowVolume(volumeFill.Get(), volumeText.Get(), s->volume(), s->soundOn(), false);
  ShowVolume(musicVolumeFill.Get(), musicVolumeText.Get(), s->musicVolume(),
             s->soundOn() && s->musicOn(), true);
  if (summonStyleText) summonStyleText->SetText(SummonStyleName(s->summonStyle()));
  if (summonStyleHint) summonStyleHint->SetText(SummonStyleHint(s->summonStyle()));
}

// Only the colour depends on `on`; fill and percentage keep showing the stored volume. `music`
// picks which pair of colours from Awake is restored. Either target may be null and is then
// skipped.
void SettingsPanel::ShowVolume(engine::UiImage* fill, engine::Text* text, float volume, bool on,
                               bool music) {
  if (fill) {
    fill->SetFillAmount(volume);
    fill->color = on ? (music ? musicFillColor_ : fillColor_) : mutedColor;
  }
  if (text) {
    // Rounds to the nearest percent: a volume of 0.696 gives 69.6 and shows as 70%, where a plain
    // cast would show 69%.
    text->SetText(std::to_string(static_cast<int>(std::lround(volume * 100))) + "%");
    text->color = on ? (music ? musicValueColor_ : valueColor_) : mutedColor;
  }
}

void SettingsPanel::MusicVolumeUp() {
  if (GameSettings* s = GameSettings::Running()) s->SetMusicVolume(s->musicVolume() + volumeStep);
}

void SettingsPanel::MusicVolumeDown() {
  if (GameSettings* s = GameSettings::Running()) s->SetMusicVolume(s->musicVolume() - volumeStep);
}

void SettingsPanel::VolumeUp() {
  if (GameSettings* s = GameSettings::Running()) s->SetVolume(s->volume() + volumeStep);
}

void SettingsPanel::NextSummonStyle() {
  GameSettings* s = GameSettings::Running();
  if (!s) return;
  // The stepping order is that of kSummonStyles, not the order of the enumerators or of the
  // switches above.
  const auto* at = std::find(std::begin(kSummonStyles), std::end(kSummonStyles), s->summonStyle());
  // The test for "not found" comes first, so at + 1 is never formed from the end pointer. A style
  // missing from the list, like the last one in it, leads to the first.
  const auto* next = at == std::end(kSummonStyles) || at + 1 == std::end(kSummonStyles)
                         ? std::begin(kSummonStyles)
                         : at + 1;
  s->SetSummonStyle(*next);
}

void SettingsPanel::VolumeDown() {
  if (GameSettings* s = GameSettings::Running()) s->SetVolume(s->volume() - volumeStep);
}

// Only brings up the question. The progress is touched by ConfirmReset alone, and CancelReset just
// hides the question again.
void SettingsPanel::AskReset() {
  if (confirmPanel) confirmPanel->SetActive(true);
}

void SettingsPanel::ConfirmReset() {
  if (GameProgress* p = GameProgress::Running()) p->Reset();
  if (confirmPanel) confirmPanel->SetActive(false);
  if (resetText) resetText->SetText("Progress reset");
}

void SettingsPanel::CancelReset() {
  if (confirmPanel) confirmPanel->SetActive(false);
}

// The strings are the names by which the registry knows these members, so renaming a member in C++
// need not change its string. The colours saved in Awake are left out, being derived from the
// content at run time.
void SettingsPanel::Reflect(platform::TypeBuilder<SettingsPanel>& t) {
  t.Base<engine::Behaviour>()
      .Field("panel", &SettingsPanel::panel)
      .Field("soundToggle", &SettingsPanel::soundToggle)
      .Field("hapticsToggle", &SettingsPanel::hapticsToggle)
      .Field("aimAssistToggle", &SettingsPanel::aimAssistToggle)
      .Field("aimAssistRow", &SettingsPanel::aimAssistRow)
      .Field("volumeFill", &SettingsPanel::volumeFill)
      .Field("volumeText", &SettingsPanel::volumeText)
      .Field("musicToggle", &SettingsPanel::musicToggle)
      .Field("musicVolumeFill", &SettingsPanel::musicVolumeFill)
      .Field("musicVolumeText", &SettingsPanel::musicVolumeText)
      .Field("summonStyleText", &SettingsPanel::summonStyleText)
      .Field("summonStyleHint", &SettingsPanel::summonStyleHint)
      .Field("confirmPanel", &SettingsPanel::confirmPanel)
      .Field("resetText", &SettingsPanel::resetText)
      .Field("volumeStep", &SettingsPanel::volumeStep)
      .Field("mutedColor", &SettingsPanel::mutedColor)
      .Method("Open", &SettingsPanel::Open)
      .Method("Close", &SettingsPanel::Close)
      .Method("VolumeUp", &SettingsPanel::VolumeUp)
      .Method("VolumeDown", &SettingsPanel::VolumeDown)
      .Method("MusicVolumeUp", &SettingsPanel::MusicVolumeUp)
      .Method("MusicVolumeDown", &SettingsPanel::MusicVolumeDown)
      .Method("NextSummonStyle", &SettingsPanel::NextSummonStyle)
      .Method("AskReset", &SettingsPanel::AskReset)
      .Method("ConfirmReset", &SettingsPanel::ConfirmReset)
      .Method("CancelReset", &SettingsPanel::CancelReset);
}

}  // namespace velmora::game
