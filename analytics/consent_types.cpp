#include "analytics/consent_types.h"

namespace velmora {

std::string ConsentTypeName(ConsentTypes type) {
  switch (type) {
    case ConsentTypes::GDPR:
      return "GDPR";
    case ConsentTypes::AgeRestricted:
      return "AgeRestricted";
  }
  // Values outside the enumeration print as their number, as enumeration names do elsewhere.
  return std::to_string(static_cast<int32_t>(type));
}

}  // namespace velmora
