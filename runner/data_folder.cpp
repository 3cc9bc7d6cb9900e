#include "runner/data_folder.h"

#include "engine/application.h"
#include "engine/preferences.h"

namespace velmora::runner {

platform::Result<DataFolder> OpenDataFolder() {
  DataFolder folder;
  folder.path = engine::Application::persistentDataPath();
  std::error_code existsError;
  folder.freshSave = folder.path.empty() ||
                     !std::filesystem::exists(folder.path / "preferences.sqlite", existsError);
  if (folder.path.empty()) {
    folder.notSaving = "no data directory";
    return folder;
  }
  engine::InstanceLock::Failure failure{};
  std::string error;
  folder.lock = engine::InstanceLock::Acquire(folder.path, failure, error);
  if (!folder.lock && failure == engine::InstanceLock::Failure::Busy)
    return platform::Fail(error + "; not starting a second one");
  if (folder.lock) {
    const auto opened = engine::Preferences::OpenShared(folder.path / "preferences.sqlite");
    folder.saving = opened.ok();
    if (!folder.saving) error = opened.error();
  }
  if (!folder.saving) folder.notSaving = error.empty() ? "no data directory" : error;
  return folder;
}

}  // namespace velmora::runner
