#pragma once

#include <string>
#include <string_view>

#include "persistence/aes_encryption.h"
#include "platform/errors/result.h"

namespace velmora::save_inspector {

// Readable form of a stored slot text, for tools: the dictionary as one JSON object in stored
// order, each block's envelope opened ({"data": ..., "version": ...}) and every other value (such
// as "CoreVersion") as its text. Encoding the result again with the same keys gives the same stored
// text.

/// Fails with the reason when `stored` does not decode with these settings.
platform::Result<std::string> DecodeToJson(std::string_view stored, bool compressed,
                                           const AesCipher* cipher);

/// The stored text for such a JSON object; fails with the reason when the JSON is not of that form.
platform::Result<std::string> EncodeFromJson(std::string_view json, bool compressed,
                                             const AesCipher* cipher);

}  // namespace velmora::save_inspector
