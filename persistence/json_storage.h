#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/save_data_handler.h"
#include "persistence/save_data_wrapper.h"

namespace velmora {

/// The JSON forms of a whole handler dictionary. Envelope: {"data":"...","version":1} (data null
/// when absent). Legacy string dictionary: {"Key":"<envelope JSON as a string>",...}. Wrapper
/// dictionary:
/// {"Key":{"data":"...","version":1},...}. No white space. Order is kept. Log category "SaveGame".
class JSONStorage {
 public:
  static constexpr std::string_view kLogCategory = "SaveGame";

  using HandlerList = std::vector<std::pair<std::string, ISaveDataHandler*>>;
  using StringList = std::vector<std::pair<std::string, std::optional<std::string>>>;
  using WrapperList = std::vector<std::pair<std::string, std::optional<SaveDataWrapper>>>;

  /// Every handler's envelope (regardless of the dirty flag) as a legacy string dictionary.
  [[nodiscard]] static std::string SerializeStringDictionary(const HandlerList& dataHandlers);
  /// nullopt (and the error line "JSON reader exception:\n...") when `json` is not an object of
  /// texts. A JSON null member value gives an absent text. A repeated member keeps the last value.
  [[nodiscard]] static std::optional<StringList> DeserializeStringDictionary(std::string_view json);
  /// Each text parsed as an envelope; an unparsable one is logged and left out, "null" (or an
  /// absent text) gives an absent envelope.
  [[nodiscard]] static WrapperList ConvertToWrapperDictionary(const StringList& oldStyle);

  [[nodiscard]] static std::string SerializeWrapperDictionary(const HandlerList& dataHandlers);
  /// Not guarded: malformed text throws (nlohmann::json::exception or std::invalid_argument).
  [[nodiscard]] static WrapperList DeserializeWrapperDictionary(std::string_view json);

  /// One envelope as JSON text, and back (nullopt for the literal null; throws on malformed text).
  [[nodiscard]] static std::string EnvelopeToJson(const SaveDataWrapper& wrapper);
  [[nodiscard]] static std::optional<SaveDataWrapper> EnvelopeFromJson(std::string_view json);
};

}  // namespace velmora
