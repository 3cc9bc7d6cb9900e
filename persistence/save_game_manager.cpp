/*
 * Keeps a list of handlers by key and moves their envelopes to and from secure_.
 * CreateOrLoadSaveData opens the storage, hands out the blocks and enables saving; SaveGame then
 * collects the dirty blocks and writes the store, and HandleAutoSave calls it once the deadline
 * has passed. Handlers are held as raw pointers, so each must stay alive while listed.
 */
#include "persistence/save_game_manager.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "devlog/dev_log.h"
#include "persistence/save_data_extensions.h"
#include "persistence/save_data_wrapper_xml.h"

namespace velmora {
namespace {

// No finite clock reading exceeds this, so the comparison in HandleAutoSave stays false until
// ArmAutoSave sets a deadline.
constexpr float kNotArmed = std::numeric_limits<float>::max();

RealtimeClock SteadyClockFromNow() {
  const auto start = std::chrono::steady_clock::now();
  return [start] {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
  };
}

}  // namespace

// secure_ reads settings_ because the parameter has been moved from by then, so settings_ must be
// declared before secure_. An empty clock function falls back to seconds since construction.
SaveGameManager::SaveGameManager(SaveGameManagerSettings settings, IPreferenceStore& preferences,
                                 RealtimeClock realtimeSinceStartup)
    : settings_(std::move(settings)),
      preferences_(preferences),
      clock_(realtimeSinceStartup ? std::move(realtimeSinceStartup) : SteadyClockFromNow()),
      secure_(settings_.secure, preferences),
      nextAutoSaveTime_(kNotArmed) {}

void SaveGameManager::Initialize() {
  isReloading_ = false;
}

void SaveGameManager::RegisterSaveGameHandler(ISaveDataHandler* dataHandler) {
  if (dataHandler == nullptr) {
    DevLog::LogError(kLogCategory, "RegisterSaveGameHandler called without a handler");
    return;
  }
  const std::string key = dataHandler->SaveDataKey();
  // Reload iterates over dataHandlers_ while this is set, and an added entry could invalidate its
  // iterators.
  if (isReloading_) {
    DevLog::LogError(
        key, "RegisterSaveGameHandler not allowed to be called during Reload / ReloadSaveData");
    return;
  }
  auto it = std::find_if(dataHandlers_.begin(), dataHandlers_.end(),
                         [&](const auto& entry) { return entry.first == key; });
  if (it != dataHandlers_.end()) {
    it->second = dataHandler;
  } else {
    dataHandlers_.emplace_back(key, dataHandler);
  }
  // With the storage open, a late handler gets its block here; otherwise it waits for
  // CreateOrLoadSaveData.
  if (secure_.IsInitialized()) {
    SaveDataExtensions::CreateOrLoadSaveData(*dataHandler,
                                             secure_.GetObject<SaveDataWrapper>(key, std::nullopt));
  }
}

bool SaveGameManager::UnregisterSaveGameHandler(const ISaveDataHandler* dataHandler) {
  return std::erase_if(dataHandlers_,
                       [&](const auto& entry) { return entry.second == dataHandler; }) > 0;
}

void SaveGameManager::CreateOrLoadSaveData(bool skipReload) {
  if (skipReload && secure_.IsInitialized()) return;
  secure_.Initialize();
  // Handlers registered from inside a load get their block at registration; the count is taken
  // first so that they are not handed it twice.
  const std::size_t count = dataHandlers_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The pair is copied because a load that registers another handler may reallocate the vector.
    const auto [key, handler] = dataHandlers_[i];
    SaveDataExtensions::CreateOrLoadSaveData(*handler,
                                             secure_.GetObject<SaveDataWrapper>(key, std::nullopt));
  }
  EnableSaveGame = true;
  ArmAutoSave();
}

bool SaveGameManager::SaveGame() {
  if (!EnableSaveGame) {
    DevLog::LogWarning(kLogCategory, "SaveData called while disabled, ignoring");
    return false;
  }
  if (!secure_.IsInitialized()) {
    DevLog::LogWarning(kLogCategory, "SaveData called before the save game was loaded, ignoring");
    return false;
  }
  std::string log;
  for (const auto& [key, handler] : dataHandlers_) {
    std::optional<SaveDataWrapper> envelope = SaveDataExtensions::GetSaveDataWrapper(*handler);
    // A dirty handler without data writes nothing, so a block stored earlier stays.
    if (envelope && envelope->data) {
      log += "Update SaveData for '" + key + "',\n";
      (void)secure_.SetObject(key, *envelope);
    }
  }
  DevLog::Log(kLogCategory, log);
  secure_.SetInt(SAVEKEY_COREVERSION, CurrentVersion);
  // Re-armed before the write, so a failed write is tried again after a full interval, not on the
  // next HandleAutoSave call.
  ArmAutoSave();
  return secure_.Save(/*useBackup=*/true);
}

void SaveGameManager::Reload() {
  DevLog::Log(kLogCategory, "Reloading");
  secure_.Load();
  isReloading_ = true;
  for (const auto& [key, handler] : dataHandlers_) {
    DevLog::Log(kLogCategory, "Loading " + key);
    // An absent block is passed on as nullopt, where CreateOrLoadSaveData would have a new one
    // created.
    handler->ReloadSaveDataWrapper(secure_.GetObject<SaveDataWrapper>(key, std::nullopt));
  }
  isReloading_ = false;
}

void SaveGameManager::HandleAutoSave() {
  if (Now() > nextAutoSaveTime_) SaveGame();
}

void SaveGameManager::ClearSave() {
  secure_.ClearSave();
}

std::string SaveGameManager::ExportSaveData() {
  // Brings the stored text up to date first; if the save is refused, the text already stored is
  // returned.
  SaveGame();
  return preferences_.GetString(secure_.PreferenceKey());
}

bool SaveGameManager::ImportSaveData(std::string_view data) {
  if (!secure_.IsInitialized()) secure_.Initialize();
  // Checked before anything is written: an undecodable text would otherwise replace a good slot.
  if (const std::string why = SecureStorage::WhyUndecodable(
          data, secure_.Settings().compressed, secure_.Cipher(), secure_.MaxSaveBytes());
      !why.empty()) {
    DevLog::LogError(kLogCategory, "ImportSaveData: the text " + why + "; nothing was stored");
    return false;
  }
  if (!secure_.ReplaceCurrentSlot(data)) {
    DevLog::LogError(kLogCategory,
                     "ImportSaveData: could not write '" + secure_.PreferenceKey() + "'");
    return false;
  }
  // Reopens the storage and runs the ordinary load, so a handler whose block the import lacks
  // creates a new one.
  CreateOrLoadSaveData(/*skipReload=*/false);
  return true;
}

int32_t SaveGameManager::GetCoreVersion() const {
  if (!secure_.IsInitialized()) return 0;
  return secure_.GetInt(SAVEKEY_COREVERSION, 0);
}

void SaveGameManager::SetCoreVersion(int32_t version) {
  // Lasts until the next SaveGame that passes its checks, which writes CurrentVersion over it.
  secure_.SetInt(SAVEKEY_COREVERSION, version);
}

void SaveGameManager::OnShutdown() {
  secure_.OnShutdown();
  // SaveGame refuses from here on until EnableSaveGame is set again, as a full
  // CreateOrLoadSaveData does.
  EnableSaveGame = false;
  nextAutoSaveTime_ = kNotArmed;
}

void SaveGameManager::ArmAutoSave() {
  // With an interval of 60 at 100 seconds the deadline is 160. An interval of 1 or less sets none.
  if (settings_.autoSaveInterval > 1.0f) nextAutoSaveTime_ = Now() + settings_.autoSaveInterval;
}

float SaveGameManager::Now() const {
  return clock_();
}

}  // namespace velmora
