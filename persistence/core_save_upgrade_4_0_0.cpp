#include "persistence/core_save_upgrade_4_0_0.h"

#include <stdexcept>

#include "devlog/dev_log.h"
#include "persistence/json_storage.h"
#include "persistence/save_data_extensions.h"
#include "persistence/save_data_wrapper_xml.h"

namespace velmora {

void CoreSaveUpgrade_4_0_0::OnInitialize(SaveGameManager& save) {
  saveGameManager = &save;
  HandleSaveGameMigration();
}

void CoreSaveUpgrade_4_0_0::HandleSaveGameMigration() {
  if (saveGameManager == nullptr)
    throw std::logic_error("CoreSaveUpgrade_4_0_0 has no save manager");
  SaveGameManager& save = *saveGameManager;
  save.CreateOrLoadSaveData(/*skipReload=*/true);
  if (save.GetCoreVersion() > 0) return;

  const int converted = ConvertFromJSONStringDictionary(kLegacySaveKey);
  // The legacy entry goes only once the converted save is stored, so that an interrupted migration
  // runs again on the next start instead of losing the legacy save.
  if (save.SaveGame() && converted > 0) {
    IPreferenceStore& preferences = save.Preferences();
    if (!preferences.DeleteKey(kLegacySaveKey) || !preferences.Flush()) {
      DevLog::LogError(SaveGameManager::kLogCategory,
                       "Could not delete the legacy save entry after migrating it");
    }
  }
}

int CoreSaveUpgrade_4_0_0::ConvertFromJSONStringDictionary(std::string_view key) {
  if (saveGameManager == nullptr)
    throw std::logic_error("CoreSaveUpgrade_4_0_0 has no save manager");
  SaveGameManager& save = *saveGameManager;
  const std::string text = save.Preferences().GetString(key);
  if (text.empty()) return 0;
  const std::optional<JSONStorage::StringList> legacy =
      JSONStorage::DeserializeStringDictionary(text);
  if (!legacy) return 0;  // the JSON layer logged it; the entry is kept

  int converted = 0;
  for (const auto& [blockKey, envelope] : JSONStorage::ConvertToWrapperDictionary(*legacy)) {
    if (!envelope) continue;
    if (!save.Secure().SetObject(blockKey, *envelope)) continue;
    ++converted;
    // Handlers loaded before the conversion hold new blocks; they take the converted ones, so that
    // the save that follows keeps the legacy data instead of writing the new blocks over it.
    for (const auto& [handlerKey, handler] : save.DataHandlers()) {
      if (handlerKey == blockKey) SaveDataExtensions::CreateOrLoadSaveData(*handler, envelope);
    }
  }
  return converted;
}

}  // namespace velmora
