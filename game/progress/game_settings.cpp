/*
 * Keeps the player's settings in the save record and passes sound and music on to the engine's
 * switch. The setters end in Set, which stores a changed value, saves and raises Changed; the
 * handler added in Initialize then copies the sound and music values to SoundSwitch. Volumes are
 * checked on the way in: a setter clamps them, while a created or loaded block has bad ones
 * replaced by a default. Creating and loading raise Changed too, so the switch follows them.
 */
#include "game/progress/game_settings.h"

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "core/log/dev_log.h"
#include "engine/packages/feedback/sound_switch.h"
#include "game/progress/register_progress_types.h"
#include "game/progress/running_service.h"
#include "persistence/serialization_utility.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SettingsDefaults::Reflect(platform::TypeBuilder<SettingsDefaults>& t) {
  t.Field("soundOn", &SettingsDefaults::soundOn)
      .Field("volume", &SettingsDefaults::volume)
      .Field("haptics", &SettingsDefaults::haptics)
      .Field("aimAssist", &SettingsDefaults::aimAssist)
      .Field("summonStyle", &SettingsDefaults::summonStyle)
      .Field("musicOn", &SettingsDefaults::musicOn)
      .Field("musicVolume", &SettingsDefaults::musicVolume);
}

void SettingsRecord::Reflect(platform::TypeBuilder<SettingsRecord>& t) {
  t.Field("soundOn", &SettingsRecord::soundOn)
      .Field("volume", &SettingsRecord::volume)
      .Field("haptics", &SettingsRecord::haptics)
      .Field("aimAssist", &SettingsRecord::aimAssist)
      .Field("summonStyle", &SettingsRecord::summonStyle)
      .Field("musicOn", &SettingsRecord::musicOn)
      .Field("musicVolume", &SettingsRecord::musicVolume);
}

template <class T>
void GameSettings::Set(T SettingsRecord::*field, T value) {
  // Setting the value already held costs no save and raises no event. A NaN never compares equal
  // to itself, so it would pass this test every time; SetCheckedVolume stops it beforehand.
  if (!state || (*state).*field == value) return;
  (*state).*field = value;
  SetIsDirtySaveData(true);
  // A setting the player chose is saved at once, as a won level is.
  (void)Core::SaveNow();
  Changed.Raise();
}

void GameSettings::SetSoundOn(bool on) {
  Set(&SettingsRecord::soundOn, on);
}
void GameSettings::SetVolume(float volume) {
  SetCheckedVolume(&SettingsRecord::volume, volume, "SetVolume");
}

void GameSettings::SetMusicVolume(float volume) {
  SetCheckedVolume(&SettingsRecord::musicVolume, volume, "SetMusicVolume");
}

void GameSettings::SetCheckedVolume(float SettingsRecord::*field, float volume, const char* name) {
  // std::clamp lets a NaN through, and the mix and the save would take it.
  if (std::isnan(volume)) {
    DevLog::LogError(SAVE_KEY, "{0}: a volume of NaN is no volume; the volume stays {1}", name,
                     state ? (*state).*field : 0.0f);
    return;
  }
  // Out-of-range requests are pulled to the nearer end: 1.7 becomes 1, -0.2 becomes 0, and an
  // infinity ends at 0 or 1 by its sign.
  Set(field, std::clamp(volume, 0.0f, 1.0f));
}

// Unlike the setters, this replaces a bad volume instead of clamping it, since a value outside the
// range says nothing about what was wanted. A volume of 1.4 with a fallback of 0.8 gives 0.8; with
// a fallback of 2 it gives `builtIn`, which is returned unchecked and so must itself be valid.
float GameSettings::CheckedVolume(float volume, float fallback, float builtIn,
                                  const char* where) const {
  if (std::isfinite(volume) && volume >= 0.0f && volume <= 1.0f) return volume;
  const float used =
      std::isfinite(fallback) && fallback >= 0.0f && fallback <= 1.0f ? fallback : builtIn;
  DevLog::LogError(SAVE_KEY, "The {0} volume {1} is not from 0 to 1; the default {2} is used",
                   where, volume, used);
  return used;
}
void GameSettings::SetHaptics(bool on) {
  Set(&SettingsRecord::haptics, on);
}
void GameSettings::SetAimAssist(bool on) {
  Set(&SettingsRecord::aimAssist, on);
}

void GameSettings::SetSummonStyle(SummonStyle style) {
  Set(&SettingsRecord::summonStyle, style);
}

void GameSettings::SetMusicOn(bool on) {
  Set(&SettingsRecord::musicOn, on);
}

void GameSettings::Initialize() {
  RegisterProgressRecords(platform::TypeRegistry::Default());
  // The engine's sound switch follows the kept setting: the effects and the mix read it.
  Changed.Add([this] {
    engine::SoundSwitch::Set(soundOn(), volume());
    engine::SoundSwitch::SetMusic(musicOn(), musicVolume());
  });
  // Runs after the handler is added, so that a Changed raised while the base starts already
  // reaches the sound switch.
  BaseVelmoraService::Initialize();
}

void GameSettings::CreateNewSaveData() {
  // Must come first: the lines below write through `state` without testing it.
  BaseVelmoraService::CreateNewSaveData();
  state->soundOn = settings.soundOn;
  const SettingsDefaults builtIn;
  // The asset's volume is passed as its own fallback, so a bad one fails both tests and the
  // default from the struct's initialiser is used.
  state->volume = CheckedVolume(settings.volume, settings.volume, builtIn.volume, "asset's");
  state->haptics = settings.haptics;
  state->aimAssist = settings.aimAssist;
  state->summonStyle = settings.summonStyle;
  state->musicOn = settings.musicOn;
  state->musicVolume = CheckedVolume(settings.musicVolume, settings.musicVolume,
                                     builtIn.musicVolume, "asset's music");
  Changed.Raise();
}

void GameSettings::LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) {
  BaseVelmoraService::LoadSaveDataWrapper(loaded);
  // Without a record there is nothing to check, and Changed is not raised.
  if (!state) return;
  // A stored volume that is no volume (a save edited by hand or damaged) is not taken.
  const SettingsDefaults builtIn;
  // Here the asset's default is tried before the built-in one. A replaced volume changes the
  // record in memory; this method neither marks it dirty nor saves it.
  state->volume = CheckedVolume(state->volume, settings.volume, builtIn.volume, "stored");
  state->musicVolume =
      CheckedVolume(state->musicVolume, settings.musicVolume, builtIn.musicVolume, "stored music");
  Changed.Raise();
}

std::unique_ptr<SettingsRecord> GameSettings::HandleUpgrade(const SaveDataWrapper& loaded) {
  if (!loaded.data) return nullptr;
  // The reader keeps the defaults of elements the older form did not have.
  std::optional<SettingsRecord> decoded =
      SerializationUtility::DeserializeFromBase64<SettingsRecord>(*loaded.data, std::nullopt, false,
                                                                  nullptr);
  if (!decoded) return nullptr;
  auto upgraded = std::make_unique<SettingsRecord>(std::move(*decoded));
  // The version tests add up: a version 1 block takes the summon style and both music values from
  // the asset, a version 2 block the music values only. Without them the missing fields would keep
  // the record's own defaults instead of the asset's.
  if (loaded.version < 2) upgraded->summonStyle = settings.summonStyle;
  if (loaded.version < 3) {
    upgraded->musicOn = settings.musicOn;
    upgraded->musicVolume = settings.musicVolume;
  }
  return upgraded;
}

GameSettings* GameSettings::Running() {
  return RunningService<GameSettings>();
}

void GameSettings::Reflect(platform::TypeBuilder<GameSettings>& t) {
  t.Base<BaseVelmoraService<SettingsDefaults, SettingsRecord>>();
}

}  // namespace velmora::game
