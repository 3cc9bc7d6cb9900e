#pragma once

#include "persistence/preference_store.h"

namespace velmora {

// The save game's preference store on the engine's shared store (engine::Preferences::Shared(),
// looked up at every call, so that a store opened later with --data-dir is the one used). Writes
// land in memory and report success; Flush reports whether they reached the file.
class EnginePreferenceStore final : public IPreferenceStore {
 public:
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
  bool SetString(std::string_view key, std::string_view value) override;
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) override;
  bool SetInt(std::string_view key, int32_t value) override;
  bool HasKey(std::string_view key) override;
  bool DeleteKey(std::string_view key) override;
  bool Flush() override;
};

}  // namespace velmora
