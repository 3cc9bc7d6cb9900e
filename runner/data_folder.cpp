/*
 * Settles in turn whether a save was already there, whether the folder's lock can be had and
 * whether its store opens. Only a busy lock becomes a failure; the other troubles come back as a
 * folder with `saving` false and the reason in `notSaving`.
 */
#include "runner/data_folder.h"

#include "engine/application.h"
#include "engine/preferences.h"

namespace velmora::runner {

platform::Result<DataFolder> OpenDataFolder() {
  DataFolder folder;
  folder.path = engine::Application::persistentDataPath();
  std::error_code existsError;
  // Looked up before the store is opened, so a file that opening might create cannot count as an
  // earlier save.
  folder.freshSave = folder.path.empty() ||
                     !std::filesystem::exists(folder.path / "preferences.sqlite", existsError);
  if (folder.path.empty()) {
    folder.notSaving = "no data directory";
    return folder;
  }
  std::string error;
  engine::InstanceLock::Attempt attempt = engine::InstanceLock::Acquire(folder.path);
  if (!attempt && attempt.failure == engine::InstanceLock::Failure::Busy)
    return platform::Fail(attempt.lock.error() + "; not starting a second one");
  if (!attempt) error = attempt.lock.error();
  if (attempt) {
    folder.lock = std::move(attempt.lock).value();
    const auto opened = engine::Preferences::OpenShared(folder.path / "preferences.sqlite");
    folder.saving = opened.ok();
    if (!folder.saving) error = opened.error();
  }
  if (!folder.saving) folder.notSaving = error.empty() ? "no data directory" : error;
  return folder;
}

}  // namespace velmora::runner
