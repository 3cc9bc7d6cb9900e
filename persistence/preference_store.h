#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

/// The key-value preference storage the save game lives in (the engine's SQLite store in the game,
/// an in-memory fake in tests). Writes report success; a false result means the value may not have
/// reached the store. Flush makes every earlier write durable before it returns true. Main thread
/// only.
class IPreferenceStore {
 public:
  virtual ~IPreferenceStore() = default;

  /// The text under `key`, or `defaultValue` when absent.
  [[nodiscard]] virtual std::string GetString(std::string_view key,
                                              std::string_view defaultValue = {}) = 0;
  [[nodiscard]] virtual bool SetString(std::string_view key, std::string_view value) = 0;

  /// The integer under `key`, or `defaultValue` when absent or not an integer.
  [[nodiscard]] virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) = 0;
  [[nodiscard]] virtual bool SetInt(std::string_view key, int32_t value) = 0;

  [[nodiscard]] virtual bool HasKey(std::string_view key) = 0;
  /// Deleting an absent key succeeds.
  [[nodiscard]] virtual bool DeleteKey(std::string_view key) = 0;
  [[nodiscard]] virtual bool Flush() = 0;
};

}  // namespace velmora
