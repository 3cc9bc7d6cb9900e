#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/serialization_utility.h"

namespace velmora {

/// The key-value interface the save-game manager works against. Objects are kept as Base64 of their
/// XML form, without compression or encryption (the whole store is compressed and encrypted on
/// save).
class BaseSaveController {
 public:
  virtual ~BaseSaveController() = default;

  virtual void Initialize() = 0;
  /// Writes the store; false when nothing was written.
  [[nodiscard]] virtual bool Save(bool useBackup) = 0;

  [[nodiscard]] virtual int32_t GetInt(std::string_view key, int32_t defaultValue) const = 0;
  [[nodiscard]] virtual std::string GetString(std::string_view key,
                                              std::string_view defaultValue) const = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetString(std::string_view key, std::string value) = 0;

  /// The object stored under `key`, or `defaultT` when absent or undecodable.
  template <XmlSerializable T>
  [[nodiscard]] std::optional<T> GetObject(std::string_view key, std::optional<T> defaultT) const {
    const std::string text = GetString(key, "");
    if (text.empty()) return defaultT;
    return SerializationUtility::DeserializeFromBase64<T>(text, std::move(defaultT), false,
                                                          nullptr);
  }

  /// Stores `obj` under `key`. When it cannot be serialised (already logged) the stored value is
  /// kept and the result is false.
  template <XmlSerializable T>
  bool SetObject(std::string_view key, const T& obj) {
    std::string text = SerializationUtility::ToStringBase64(
        SerializationUtility::SerializeToByteArray(obj, false, nullptr));
    if (text.empty()) return false;
    SetString(key, std::move(text));
    return true;
  }
};

}  // namespace velmora
