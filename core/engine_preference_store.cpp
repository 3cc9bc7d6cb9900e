/*
 * Passes preference reads, writes and flushes straight to the engine's shared store and keeps no
 * state of its own.
 */
#include "core/engine_preference_store.h"

#include "engine/preferences.h"

namespace velmora {

std::string EnginePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
  return engine::Preferences::Shared().GetString(key, defaultValue);
}

bool EnginePreferenceStore::SetString(std::string_view key, std::string_view value) {
  engine::Preferences::Shared().SetString(key, value);
  return true;
}

int32_t EnginePreferenceStore::GetInt(std::string_view key, int32_t defaultValue) {
  return engine::Preferences::Shared().GetInt(key, defaultValue);
}

bool EnginePreferenceStore::SetInt(std::string_view key, int32_t value) {
  engine::Preferences::Shared().SetInt(key, value);
  return true;
}

bool EnginePreferenceStore::HasKey(std::string_view key) {
  return engine::Preferences::Shared().HasKey(key);
}

// The result is true whether or not the key existed, so a caller that needs to know must ask
// HasKey first.
bool EnginePreferenceStore::DeleteKey(std::string_view key) {
  engine::Preferences::Shared().DeleteKey(key);
  return true;
}

bool EnginePreferenceStore::Flush() {
  return engine::Preferences::Shared().Flush();
}

}  // namespace velmora
