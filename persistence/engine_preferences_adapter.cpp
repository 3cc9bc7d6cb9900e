#include "persistence/engine_preferences_adapter.h"

namespace velmora {

std::string EnginePreferencesAdapter::GetString(std::string_view key,
                                                std::string_view defaultValue) {
  return preferences_.GetString(key, defaultValue);
}
bool EnginePreferencesAdapter::SetString(std::string_view key, std::string_view value) {
  preferences_.SetString(key, value);
  return true;
}
int32_t EnginePreferencesAdapter::GetInt(std::string_view key, int32_t defaultValue) {
  return preferences_.GetInt(key, defaultValue);
}
bool EnginePreferencesAdapter::SetInt(std::string_view key, int32_t value) {
  preferences_.SetInt(key, value);
  return true;
}
bool EnginePreferencesAdapter::HasKey(std::string_view key) {
  return preferences_.HasKey(key);
}
bool EnginePreferencesAdapter::DeleteKey(std::string_view key) {
  preferences_.DeleteKey(key);
  return true;
}
bool EnginePreferencesAdapter::Flush() {
  return preferences_.Flush();
}

}  // namespace velmora
