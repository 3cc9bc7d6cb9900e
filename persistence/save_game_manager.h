#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/preference_store.h"
#include "persistence/save_data_handler.h"
#include "persistence/secure_storage.h"

namespace velmora {

/// Seconds of real (unscaled) time since the application started.
using RealtimeClock = std::function<float()>;

/// Edited configuration of the save-game manager (part of the Core asset).
struct SaveGameManagerSettings {
  /// Auto-save period in seconds of real time; 1 or less switches auto-save off.
  float autoSaveInterval = 120.0f;
  SecureStorageSettings secure;
};

/// Owns the framework's save game: handlers register under unique keys, get their block at load,
/// dirty blocks are collected into envelopes on save, auto-save runs on a real-time interval and a
/// reload hands every block out again. Owned by the Core, which drives it. Log category
/// "SaveManager". Main thread only. Handlers are not owned; each must stay alive while registered.
class SaveGameManager {
 public:
  /// The save-game format version every save writes under "CoreVersion".
  static constexpr int32_t CurrentVersion = 1;
  static constexpr std::string_view SAVEKEY_COREVERSION = "CoreVersion";
  static constexpr std::string_view kLogCategory = "SaveManager";

  /// `preferences` must outlive the manager. Without a clock, real time is read from a steady clock
  /// started with the manager.
  SaveGameManager(SaveGameManagerSettings settings, IPreferenceStore& preferences,
                  RealtimeClock realtimeSinceStartup = {});
  SaveGameManager(const SaveGameManager&) = delete;
  SaveGameManager& operator=(const SaveGameManager&) = delete;

  /// Saving is refused while false.
  bool EnableSaveGame = false;

  /// Clears the reloading flag (called at the start of each Core initialisation).
  void Initialize();

  /// Registers `dataHandler` under its SaveDataKey (replacing, in place, one under the same key)
  /// and, when the storage is loaded, hands it its block at once. Refused with an error line during
  /// Reload.
  void RegisterSaveGameHandler(ISaveDataHandler* dataHandler);

  /// Loads the storage and hands every handler its stored block or a new one, enables saving and
  /// arms the auto-save timer. With `skipReload`, does nothing when the storage is already loaded.
  /// Propagates the storage's configuration errors (missing key texts) and handler failures.
  void CreateOrLoadSaveData(bool skipReload);

  /// Saves every dirty handler's block and "CoreVersion" = 1 to the next slot; re-arms the
  /// auto-save. Returns the storage's result (false when disabled, unchanged or failed; failures
  /// are logged, and LastSaveFailed() tells them from the other two).
  bool SaveGame();
  /// True when the last save that had something to write failed; a later save that goes through
  /// clears it.
  [[nodiscard]] bool LastSaveFailed() const { return secure_.LastSaveFailed(); }

  /// Re-reads the storage and hands every handler its block again (may be none).
  void Reload();

  /// Per-frame check: saves when the auto-save time has passed.
  void HandleAutoSave();

  /// Deletes the current stored save and empties the loaded data; handlers keep what they hold.
  void ClearSave();

  /// Saves, then returns the stored text of the current slot.
  [[nodiscard]] std::string ExportSaveData();
  /// Stores `data` (a stored text as ExportSaveData gives it) as the current slot and loads it.
  /// Returns false, and writes nothing, when `data` does not decode with this storage's keys.
  bool ImportSaveData(std::string_view data);

  /// "CoreVersion" from the storage; 0 when absent, not a number or not loaded.
  [[nodiscard]] int32_t GetCoreVersion() const;
  void SetCoreVersion(int32_t version);

  /// The preference key of the storage's current slot.
  [[nodiscard]] std::string PreferenceKey() const { return secure_.PreferenceKey(); }

  /// The storage's shutdown: a final save when it has changes and saveOnQuit, then unloaded.
  void OnShutdown();
  /// Forgets `dataHandler` if it is registered (under any key); true when it was. Its block stays
  /// in the storage. The Core drops the handlers of its services when it shuts down: its next
  /// start may no longer make them, and those it makes register again.
  bool UnregisterSaveGameHandler(const ISaveDataHandler* dataHandler);

  [[nodiscard]] SecureStorage& Secure() { return secure_; }
  [[nodiscard]] const SecureStorage& Secure() const { return secure_; }
  [[nodiscard]] IPreferenceStore& Preferences() const { return preferences_; }
  [[nodiscard]] const SaveGameManagerSettings& Settings() const { return settings_; }
  [[nodiscard]] bool IsReloading() const { return isReloading_; }
  /// When the next auto-save is due, in seconds since start (the largest float when not armed).
  [[nodiscard]] float NextAutoSaveTime() const { return nextAutoSaveTime_; }
  /// Registered handlers in registration order.
  [[nodiscard]] const std::vector<std::pair<std::string, ISaveDataHandler*>>& DataHandlers() const {
    return dataHandlers_;
  }

 private:
  void ArmAutoSave();
  [[nodiscard]] float Now() const;

  SaveGameManagerSettings settings_;
  IPreferenceStore& preferences_;
  RealtimeClock clock_;
  SecureStorage secure_;
  std::vector<std::pair<std::string, ISaveDataHandler*>> dataHandlers_;
  bool isReloading_ = false;
  float nextAutoSaveTime_;
};

}  // namespace velmora
