#include "util/random/min_max_int.h"

#include <cmath>
#include <limits>

#include "util/random/random_source.h"
#include "util/random/rounding.h"

namespace velmora {
namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::int32_t MinMaxInt::GetRandom() const {
  return GlobalRandom::Range(min, max);
}

std::int32_t MinMaxInt::GetRandomInclusive() const {
  if (max < kIntMax) return GlobalRandom::Range(min, max + 1);
  // max + 1 does not exist: shift the range down by one instead.
  if (min > kIntMin) return GlobalRandom::Range(min - 1, max) + 1;
  // Every 32-bit value: two 16-bit halves.
  const auto high = static_cast<std::uint32_t>(GlobalRandom::Range(0, 0x10000));
  const auto low = static_cast<std::uint32_t>(GlobalRandom::Range(0, 0x10000));
  return static_cast<std::int32_t>((high << 16) | low);
}

std::int32_t MinMaxInt::Clamp(std::int32_t v) const {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

std::int32_t MinMaxInt::Lerp(float t) const {
  const float fmin = static_cast<float>(min);
  const float fmax = static_cast<float>(max);
  const float x = fmin - fmin * t + fmax * t;
  if (std::isnan(x)) return min;
  // Clamp before converting: far outside the range (or infinite) the value does not fit an int.
  const double wide = x;
  if (wide <= min) return min;
  if (wide >= max) return max;
  return Clamp(detail::RoundToEven(wide));
}

void MinMaxInt::Reflect(platform::TypeBuilder<MinMaxInt>& type) {
  type.Field("min", &MinMaxInt::min).Field("max", &MinMaxInt::max);
}

}  // namespace velmora
