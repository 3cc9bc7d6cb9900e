#pragma once
// The data folder of a run: where the save game (preferences.sqlite) lives, held under the
// instance lock for the whole run so that a second game on the same save cannot overwrite this
// one's progress, and opened as the shared preference store. A folder that cannot be locked or a
// store that cannot be opened leaves the run on a memory-only store (a damaged store is left
// untouched); only a folder another game holds stops the run. Main thread.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/instance_lock.h"
#include "platform/errors/result.h"

namespace velmora::runner {

struct DataFolder {
  std::filesystem::path path;  ///< empty: the platform has none
  bool freshSave = true;       ///< no save game was there before the run
  std::optional<engine::InstanceLock> lock;  ///< held until the DataFolder goes
  bool saving = false;         ///< the shared preferences are the folder's store
  std::string notSaving;       ///< why not, when not saving
};

/// Opens the platform's data folder (Application::persistentDataPath, set from --data-dir before)
/// for the run. Failure: another instance holds it (the line to print).
[[nodiscard]] platform::Result<DataFolder> OpenDataFolder();

}  // namespace velmora::runner
