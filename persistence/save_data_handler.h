#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "persistence/save_data_wrapper.h"

namespace velmora {

/// The owner of one block of the save game. Handlers register with the SaveGameManager under their
/// SaveDataKey; the manager keeps a non-owning pointer, so a handler must unregister-by-replacement
/// or outlive the manager's use of it (the Core's services live as long as the Core). Main thread
/// only.
class ISaveDataHandler {
 public:
  virtual ~ISaveDataHandler() = default;

  /// The block's key in the save game. Keys are unique: a second handler under the same key
  /// replaces the first.
  [[nodiscard]] virtual std::string SaveDataKey() const = 0;

  /// The current version of the block's format; written into the envelope and compared with the
  /// stored version by the handler itself when it loads.
  [[nodiscard]] virtual int32_t SaveDataVersion() const = 0;

  /// True when the next save must write this block. The save-game manager reads it and never clears
  /// it.
  [[nodiscard]] virtual bool IsDirtySaveData() const = 0;
  virtual void SetIsDirtySaveData(bool dirty) = 0;

  /// Make a fresh block; called when the save game holds none under this key.
  virtual void CreateNewSaveData() = 0;

  /// The block's current content, or nullopt when there is nothing to write.
  [[nodiscard]] virtual std::optional<std::string> GetSaveData() = 0;

  /// Adopt a stored envelope at first load. The manager only calls this with an envelope; the
  /// handler still treats nullopt as "nothing stored" (the service base creates a new block then).
  virtual void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) = 0;

  /// Adopt the stored envelope again when the save game is reloaded; `loaded` may be nullopt.
  virtual void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) = 0;
};

/// A service's save-data record. Initialize is called with the owning handler whenever a record
/// becomes the current one (new or loaded), so that the record can mark its owner dirty when it
/// changes. The handler outlives the record.
class IVelmoraSaveData {
 public:
  virtual ~IVelmoraSaveData() = default;
  virtual void Initialize(ISaveDataHandler* handler) = 0;
};

}  // namespace velmora
