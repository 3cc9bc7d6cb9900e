#pragma once

#include <string_view>

#include "persistence/save_game_manager.h"

namespace velmora {

/// Carries a save game of the legacy format (one JSON text in the plain preference entry
/// "_SaveKey_") into the secure storage once. Run by the Core as an initialise listener, before the
/// Core's own load.
class CoreSaveUpgrade_4_0_0 {
 public:
  static constexpr std::string_view kLegacySaveKey = "_SaveKey_";

  /// Remembers `save`, then HandleSaveGameMigration. `save` must outlive this object's use of it.
  void OnInitialize(SaveGameManager& save);

  /// Loads the storage (handing out blocks) and, when no "CoreVersion" is stored, converts the
  /// legacy entry, hands the handlers the converted blocks and saves.
  void HandleSaveGameMigration();

  /// Converts the legacy entry under `key` into the storage and deletes the entry. An unreadable
  /// legacy text is logged and kept (nothing is converted). Returns the number of blocks converted.
  int ConvertFromJSONStringDictionary(std::string_view key);

  SaveGameManager* saveGameManager = nullptr;
};

}  // namespace velmora
