#include "util/random/rounding.h"

#include <cmath>
#include <limits>

namespace velmora::detail {

std::int32_t RoundToEven(double x) {
  if (std::isnan(x)) return 0;
  // The default floating-point environment rounds ties to even; nothing here changes it.
  const double r = std::nearbyint(x);
  if (r <= std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  if (r >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

}  // namespace velmora::detail
