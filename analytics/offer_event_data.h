#pragma once

#include <cstdint>
#include <string>

#include "platform/datetime/time_span.h"

namespace velmora {

// A reported offer: its tier, the step within the tier and the whole minutes left.
class OfferEventData {
 public:
  // `minutesRemaining` is the span's total minutes truncated toward zero (clamped to the int32
  // range).
  OfferEventData(std::string tier, int32_t tierStep, platform::TimeSpan timeRemaining);

  std::string tier;
  int32_t tierStep = 0;
  int32_t minutesRemaining = 0;
};

}  // namespace velmora
