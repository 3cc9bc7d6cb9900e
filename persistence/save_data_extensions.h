#pragma once

#include <optional>

#include "persistence/save_data_handler.h"
#include "persistence/save_data_wrapper.h"

namespace velmora {

/// The two steps between the save-game manager and a handler.
class SaveDataExtensions {
 public:
  /// nullopt when the handler is not dirty (GetSaveData is then not called); otherwise a new
  /// envelope of the handler's version and data. The dirty flag stays as it is.
  [[nodiscard]] static std::optional<SaveDataWrapper> GetSaveDataWrapper(ISaveDataHandler& handler);

  /// LoadSaveDataWrapper with `loaded` when present, otherwise CreateNewSaveData.
  static void CreateOrLoadSaveData(ISaveDataHandler& handler,
                                   const std::optional<SaveDataWrapper>& loaded);
};

}  // namespace velmora
