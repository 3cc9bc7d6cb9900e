/*
 * Forwards each preference call to the engine store that Engine() picks for that call, so no value
 * is kept here. The true from a setter therefore tells nothing about durability; a caller that
 * needs it checks Flush, as the legacy save migration does.
 */
#include "persistence/engine_preferences_adapter.h"

namespace velmora {

engine::Preferences& EnginePreferencesAdapter::Engine() const {
  return preferences_ ? *preferences_ : engine::Preferences::Shared();
}

std::string EnginePreferencesAdapter::GetString(std::string_view key,
                                                std::string_view defaultValue) {
  return Engine().GetString(key, defaultValue);
}
bool EnginePreferencesAdapter::SetString(std::string_view key, std::string_view value) {
  Engine().SetString(key, value);
  return true;
}
int32_t EnginePreferencesAdapter::GetInt(std::string_view key, int32_t defaultValue) {
  return Engine().GetInt(key, defaultValue);
}
bool EnginePreferencesAdapter::SetInt(std::string_view key, int32_t value) {
  Engine().SetInt(key, value);
  return true;
}
bool EnginePreferencesAdapter::HasKey(std::string_view key) {
  return Engine().HasKey(key);
}
bool EnginePreferencesAdapter::DeleteKey(std::string_view key) {
  Engine().DeleteKey(key);
  // True whether or not the key was present; HasKey beforehand tells the two apart.
  return true;
}
bool EnginePreferencesAdapter::Flush() {
  return Engine().Flush();
}

}  // namespace velmora
