#pragma once
// The two consent questions and the answers the player can give.

#include <cstdint>
#include <string>

namespace velmora {

enum class ConsentTypes : int32_t {
  GDPR = 0,
  AgeRestricted = 1,
};

enum class ConsentStatus : int32_t {
  Undefined = -1,
  Denied = 0,
  Accepted = 1,
};

// "GDPR" or "AgeRestricted"; the number in decimal text for any other value.
[[nodiscard]] std::string ConsentTypeName(ConsentTypes type);

}  // namespace velmora
