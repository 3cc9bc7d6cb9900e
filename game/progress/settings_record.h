#pragma once
// The player's kept settings: the block "GameSettings" of the save game, and the defaults a new
// block starts from (edited in the service's asset).

#include <cstdint>

#include "game/progress/summon_style.h"
#include "persistence/save_data_handler.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

/// What a first start uses; the service asset's "settings".
struct SettingsDefaults {
  bool soundOn = true;
  float volume = 0.8f;  ///< 0..1
  bool haptics = true;
  bool aimAssist = false;
  SummonStyle summonStyle = SummonStyle::Hold;  ///< the call gesture every level plays
  bool musicOn = true;
  float musicVolume = 0.7f;  ///< 0..1, of the music under the sound's volume

  static void Reflect(platform::TypeBuilder<SettingsDefaults>& t);
};

/// The stored record. Changes go through GameSettings, which marks the block dirty.
struct SettingsRecord : IVelmoraSaveData {
  bool soundOn = true;
  float volume = 0.8f;  ///< 0..1
  bool haptics = true;
  bool aimAssist = false;
  /// The gesture that calls the blade back, in every level (Settings, Controls). Added in
  /// version 2 of the block.
  SummonStyle summonStyle = SummonStyle::Hold;
  /// The music's own switch and volume (0..1) under the sound's. Added in version 3.
  bool musicOn = true;
  float musicVolume = 0.7f;

  void Initialize(ISaveDataHandler* handler) override { owner = handler; }
  ISaveDataHandler* owner = nullptr;

  static void Reflect(platform::TypeBuilder<SettingsRecord>& t);
};

}  // namespace velmora::game
