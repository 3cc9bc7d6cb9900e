#pragma once

#include <string>
#include <string_view>

#include "analytics/consent_types.h"
#include "platform/errors/result.h"

namespace velmora {

// The saved consent record: {"GdprAccepted":-1,"AgeRestrictedAccepted":-1} (statuses as plain
// integers, keys in this order).
struct UserConsentData {
  ConsentStatus GdprAccepted = ConsentStatus::Undefined;
  ConsentStatus AgeRestrictedAccepted = ConsentStatus::Undefined;

  [[nodiscard]] std::string ToJson() const;

  // Reads a stored record. A missing key, null, or a value that is no status (-1, 0, 1, or the
  // member names) reads as Undefined. A failure when the text is not a JSON object.
  [[nodiscard]] static platform::Result<UserConsentData> FromJson(std::string_view text);

  friend bool operator==(const UserConsentData&, const UserConsentData&) = default;
};

}  // namespace velmora
