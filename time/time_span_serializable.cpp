/*
 * Builds a tick count from seconds or minutes, refusing seconds that have no valid tick value.
 */
#include "time/time_span_serializable.h"

#include <cmath>

#include "platform/errors/errors.h"

namespace velmora {

TimeSpanSerializable::TimeSpanSerializable(double seconds) {
  if (std::isnan(seconds))
    throw platform::ArgumentError("TimeSpan does not accept floating point Not-a-Number values.");
  const double milliseconds = seconds * 1000.0;
  // Adding half a unit and truncating rounds halves outward: 0.0625 s is 62.5 ms and becomes 63,
  // while -62.5 becomes -63.
  const double rounded = std::trunc(milliseconds + (milliseconds >= 0 ? 0.5 : -0.5));
  // The whole range of TimeSpan in milliseconds; beyond it the tick count would not fit.
  constexpr double kLimit = 922'337'203'685'477.0;
  // Infinities end here too; casting such a value to an integer would be undefined behaviour.
  if (rounded > kLimit || rounded < -kLimit) {
    throw platform::OverflowError("TimeSpan overflowed because the duration is too long.");
  }
  ticks = static_cast<std::int64_t>(rounded) * platform::TimeSpan::TicksPerMillisecond;
}

TimeSpanSerializable::TimeSpanSerializable(std::int32_t minutes)
    : ticks(std::int64_t{minutes} * platform::TimeSpan::TicksPerMinute) {}

}  // namespace velmora
