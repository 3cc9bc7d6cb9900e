/*
 * Converts the consent record to JSON text and back. Each key is read on its own, so one unusable
 * value leaves the other answer intact.
 */
#include "analytics/user_consent_data.h"

#include <nlohmann/json.hpp>

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;

ConsentStatus ReadStatus(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return ConsentStatus::Undefined;
  if (it->is_number_integer()) {
    const auto value = it->get<int64_t>();
    // The range check comes before the cast, so a stored 2 ends as Undefined, not as an unnamed
    // enum value.
    if (value >= -1 && value <= 1) return static_cast<ConsentStatus>(value);
  } else if (it->is_string()) {
    const auto& name = it->get_ref<const std::string&>();
    if (name == "Denied") return ConsentStatus::Denied;
    if (name == "Accepted") return ConsentStatus::Accepted;
  }
  // Anything else is no answer the player gave; asking again is the safe reading.
  return ConsentStatus::Undefined;
}

}  // namespace

std::string UserConsentData::ToJson() const {
  Json json;
  // ordered_json keeps insertion order, so these assignments fix the key order in the text.
  json["GdprAccepted"] = static_cast<int32_t>(GdprAccepted);
  json["AgeRestrictedAccepted"] = static_cast<int32_t>(AgeRestrictedAccepted);
  return json.dump();
}

platform::Result<UserConsentData> UserConsentData::FromJson(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value, which the object check below
  // turns into a failure.
  Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) return platform::Fail("the consent record is not a JSON object");
  UserConsentData data;
  data.GdprAccepted = ReadStatus(json, "GdprAccepted");
  data.AgeRestrictedAccepted = ReadStatus(json, "AgeRestrictedAccepted");
  return data;
}

}  // namespace velmora
