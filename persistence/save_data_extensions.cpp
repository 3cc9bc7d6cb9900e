/*
 * Decides whether a handler has something to save, and whether it loads a stored block or starts a
 * new one.
 */
#include "persistence/save_data_extensions.h"

namespace velmora {

std::optional<SaveDataWrapper> SaveDataExtensions::GetSaveDataWrapper(ISaveDataHandler& handler) {
  if (!handler.IsDirtySaveData()) return std::nullopt;
  // The envelope can still lack data, when GetSaveData returns nullopt.
  return SaveDataWrapper(handler, /*resetDirty=*/false);
}

void SaveDataExtensions::CreateOrLoadSaveData(ISaveDataHandler& handler,
                                              const std::optional<SaveDataWrapper>& loaded) {
  if (loaded) {
    handler.LoadSaveDataWrapper(loaded);
  } else {
    handler.CreateNewSaveData();
  }
}

}  // namespace velmora
