#pragma once

#include "engine/preferences.h"
#include "persistence/preference_store.h"

namespace velmora {

/// The engine's SQLite preference store seen as the save game's IPreferenceStore. Writes go to the
/// store's memory and report success; Flush commits them durably and reports the commit's result.
/// Either over a given store, which must outlive the adapter, or over the process store
/// (engine::Preferences::Shared()), looked up at every call so that a store opened later (the
/// game's --data-dir) is the one used.
class EnginePreferencesAdapter final : public IPreferenceStore {
 public:
  /// Over the process store.
  EnginePreferencesAdapter() = default;
  explicit EnginePreferencesAdapter(engine::Preferences& preferences) : preferences_(&preferences) {}

  std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
  bool SetString(std::string_view key, std::string_view value) override;
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) override;
  bool SetInt(std::string_view key, int32_t value) override;
  bool HasKey(std::string_view key) override;
  bool DeleteKey(std::string_view key) override;
  bool Flush() override;

  [[nodiscard]] engine::Preferences& Engine() const;

 private:
  engine::Preferences* preferences_ = nullptr;  // null: the process store
};

}  // namespace velmora
