#pragma once

#include "engine/preferences.h"
#include "persistence/preference_store.h"

namespace velmora {

// The engine's SQLite preference store seen as the save game's IPreferenceStore. Writes go to the
// store's memory and report success; Flush commits them durably and reports the commit's result.
// The engine store must outlive the adapter.
class EnginePreferencesAdapter final : public IPreferenceStore {
 public:
  explicit EnginePreferencesAdapter(engine::Preferences& preferences) : preferences_(preferences) {}

  std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
  bool SetString(std::string_view key, std::string_view value) override;
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) override;
  bool SetInt(std::string_view key, int32_t value) override;
  bool HasKey(std::string_view key) override;
  bool DeleteKey(std::string_view key) override;
  bool Flush() override;

  [[nodiscard]] engine::Preferences& Engine() const { return preferences_; }

 private:
  engine::Preferences& preferences_;
};

}  // namespace velmora
