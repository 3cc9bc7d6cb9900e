#pragma once
// GameSettings: the player's settings (sound on/off and volume, music on/off and volume, haptics,
// aim assist, the gesture that calls the blade back), kept in the save game under "GameSettings"
// (version 3). A
// configuration asset that is its own creator, listed in the Core asset's serviceCreators; a new
// block starts from the asset's "settings".
//
// Readers ask the getters and subscribe to Changed, which is raised after every change that
// alters a value and after a (re)load of the block, so switches follow a restart or a reload.
// Setters mark the block dirty; the next save writes it. Main thread only.
//
//   if (auto* s = game::GameSettings::Running()) { s->SetVolume(0.5f); }

#include "core/base_velmora_service.h"
#include "game/progress/settings_record.h"
#include "platform/event/event.h"

namespace velmora::game {

class GameSettings : public BaseVelmoraService<SettingsDefaults, SettingsRecord> {
 public:
  static constexpr const char* SAVE_KEY = "GameSettings";
  /// 2 added summonStyle, 3 musicOn and musicVolume; an older block is read with the asset's
  /// defaults for what it lacks.
  static constexpr int32_t VERSION = 3;

  [[nodiscard]] std::string ServiceKey() const override { return SAVE_KEY; }
  [[nodiscard]] int32_t ServiceSaveVersion() const override { return VERSION; }

  // Without a record (no running framework) the getters answer the defaults.
  bool soundOn() const { return state ? state->soundOn : settings.soundOn; }
  float volume() const { return state ? state->volume : settings.volume; }
  bool haptics() const { return state ? state->haptics : settings.haptics; }
  bool aimAssist() const { return state ? state->aimAssist : settings.aimAssist; }
  SummonStyle summonStyle() const { return state ? state->summonStyle : settings.summonStyle; }
  bool musicOn() const { return state ? state->musicOn : settings.musicOn; }
  float musicVolume() const { return state ? state->musicVolume : settings.musicVolume; }

  void SetSoundOn(bool on);
  /// Clamped to 0..1; a NaN is refused with an error line.
  void SetVolume(float volume);
  void SetHaptics(bool on);
  void SetAimAssist(bool on);
  void SetSummonStyle(SummonStyle style);
  void SetMusicOn(bool on);
  /// Clamped to 0..1; a NaN is refused with an error line.
  void SetMusicVolume(float volume);

  /// Raised after a value changed and after the block was loaded or created.
  platform::Event<> Changed;

  /// Registers the record's form with the process's registry, then starts as the base does.
  void Initialize() override;
  void CreateNewSaveData() override;
  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override;

  /// The running Core's settings service, or null when no Core runs (a test scene, a tool):
  /// callers then keep their own defaults. Logs nothing.
  static GameSettings* Running();

  static void Reflect(platform::TypeBuilder<GameSettings>& t);

 protected:
  /// Version 1 had no summonStyle, versions 1 and 2 no music settings: every value the block has
  /// is kept, the missing ones are the asset's defaults.
  std::unique_ptr<SettingsRecord> HandleUpgrade(const SaveDataWrapper& loaded) override;

 private:
  template <class T>
  void Set(T SettingsRecord::*field, T value);
  // `volume` when it is from 0 to 1; otherwise, with an error line naming `where` it came from,
  // `fallback` (the asset's default), or `builtIn` when that is no volume either.
  float CheckedVolume(float volume, float fallback, float builtIn, const char* where) const;
  void SetCheckedVolume(float SettingsRecord::*field, float volume, const char* name);
};

}  // namespace velmora::game
