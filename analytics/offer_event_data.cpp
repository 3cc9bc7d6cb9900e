#include "analytics/offer_event_data.h"

#include <cmath>
#include <limits>

namespace velmora {

OfferEventData::OfferEventData(std::string tier, int32_t tierStep, platform::TimeSpan timeRemaining)
    : tier(std::move(tier)), tierStep(tierStep) {
  // A span of more than about 4000 years of minutes does not fit; clamp rather than overflow.
  const double minutes = std::trunc(timeRemaining.TotalMinutes());
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  minutesRemaining = static_cast<int32_t>(minutes > kMax ? kMax : minutes < kMin ? kMin : minutes);
}

}  // namespace velmora
