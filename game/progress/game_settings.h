#pragma once
// GameSettings: the player's settings (sound on/off and volume, haptics, aim assist, the gesture
// that calls the blade back), kept in the save game under "GameSettings" (version 2). A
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
  /// 2 added summonStyle; a version-1 block is read with the asset's default for it.
  static constexpr int32_t VERSION = 2;

  [[nodiscard]] std::string ServiceKey() const override { return SAVE_KEY; }
  [[nodiscard]] int32_t ServiceSaveVersion() const override { return VERSION; }

  // Without a record (no running framework) the getters answer the defaults.
  bool soundOn() const { return state ? state->soundOn : settings.soundOn; }
  float volume() const { return state ? state->volume : settings.volume; }
  bool haptics() const { return state ? state->haptics : settings.haptics; }
  bool aimAssist() const { return state ? state->aimAssist : settings.aimAssist; }
  SummonStyle summonStyle() const { return state ? state->summonStyle : settings.summonStyle; }

  void SetSoundOn(bool on);
  /// Clamped to 0..1; a NaN is refused with an error line.
  void SetVolume(float volume);
  void SetHaptics(bool on);
  void SetAimAssist(bool on);
  void SetSummonStyle(SummonStyle style);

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
  /// Version 1 had no summonStyle: every other value is kept, the style is the asset's default.
  std::unique_ptr<SettingsRecord> HandleUpgrade(const SaveDataWrapper& loaded) override;

 private:
  template <class T>
  void Set(T SettingsRecord::*field, T value);
  // `volume` when it is from 0 to 1; otherwise, with an error line naming `where` it came from,
  // the asset's default (or the built-in one when that is no volume either).
  float CheckedVolume(float volume, const char* where) const;
};

}  // namespace velmora::game
