#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "persistence/aes_encryption.h"

namespace velmora::save_inspector {

// Readable form of a stored slot text, for tools: the dictionary as one JSON object in stored
// order, each block's envelope opened ({"data": ..., "version": ...}) and every other value (such
// as "CoreVersion") as its text. Encoding the result again with the same keys gives the same stored
// text.

// nullopt and `error` when `stored` does not decode with these settings.
[[nodiscard]] std::optional<std::string> DecodeToJson(std::string_view stored, bool compressed,
                                                      const AesCipher* cipher, std::string& error);

// The stored text for such a JSON object; nullopt and `error` when the JSON is not of that form.
[[nodiscard]] std::optional<std::string> EncodeFromJson(std::string_view json, bool compressed,
                                                        const AesCipher* cipher,
                                                        std::string& error);

}  // namespace velmora::save_inspector
