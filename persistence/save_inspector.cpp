/*
 * Turns a stored slot text into readable JSON and back, through the same SecureStorage and
 * SerializationUtility calls that the storage uses, without touching a preference store. Decoding
 * unpacks the text into a dictionary and opens the values that are envelopes; encoding walks the
 * JSON members and packs objects into envelopes again. No state is kept between calls, so a round
 * trip needs the same compression flag and cipher on both sides.
 */
#include "persistence/save_inspector.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "persistence/json_storage.h"
#include "persistence/save_data_wrapper_xml.h"
#include "persistence/secure_storage.h"

namespace velmora::save_inspector {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

platform::Result<std::string> DecodeToJson(std::string_view stored, bool compressed,
                                           const AesCipher* cipher) {
  const std::optional<StringDictionary> data =
      SecureStorage::DeserializeData(stored, compressed, cipher);
  // An empty text and an undecodable one both give nullopt, so the emptiness of the input picks
  // the reason.
  if (!data) {
    return platform::Fail(stored.empty()
                              ? "there is no stored save"
                              : "the stored text does not decode with the configured keys");
  }
  Json out = Json::object();
  for (const auto& [key, value] : *data) {
    // Only a value that is exactly the Base64 XML of an envelope is opened, so that encoding the
    // output again reproduces the stored value.
    const auto envelope = SerializationUtility::DeserializeFromBase64<SaveDataWrapper>(value);
    if (envelope && SerializationUtility::SerializeToBase64(*envelope) == value) {
      out[key] = Json::parse(JSONStorage::EnvelopeToJson(*envelope));
    } else {
      out[key] = value;
    }
  }
  // Invalid UTF-8 in a value comes out as U+FFFD; the default error handler would throw here.
  return out.dump(2, ' ', false, Json::error_handler_t::replace);
}

platform::Result<std::string> EncodeFromJson(std::string_view json, bool compressed,
                                             const AesCipher* cipher) {
  Json parsed;
  try {
    parsed = Json::parse(json);
  } catch (const Json::parse_error& e) {
    return platform::Fail(std::string("the input is not JSON: ") + e.what());
  }
  if (!parsed.is_object()) {
    return platform::Fail("the input must be one JSON object of keys and values");
  }
  StringDictionary data;
  for (const auto& [key, value] : parsed.items()) {
    // Texts are stored unchanged: "CoreVersion": "1" passes, while a bare 1 is refused further
    // down.
    if (value.is_string()) {
      data.Set(key, value.get<std::string>());
      continue;
    }
    // Stays empty for numbers, arrays, booleans and null, which then share the refusal below.
    std::optional<SaveDataWrapper> envelope;
    if (value.is_object()) {
      try {
        envelope = JSONStorage::EnvelopeFromJson(value.dump());
      } catch (const std::exception& e) {
        return platform::Fail("member \"" + key + "\": " + e.what());
      }
    }
    if (!envelope) {
      return platform::Fail("member \"" + key +
                            "\" must be a text or an envelope {\"data\":...,\"version\":...}");
    }
    data.Set(key, SerializationUtility::SerializeToBase64(*envelope));
  }
  std::string stored = SecureStorage::SerializeData(data, compressed, cipher);
  if (stored.empty()) {
    return platform::Fail("the save could not be serialised");
  }
  return stored;
}

}  // namespace velmora::save_inspector
