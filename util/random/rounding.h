#pragma once
// Rounding shared by the range types.

#include <cstdint>

namespace velmora::detail {

/// Nearest integer with ties to even, saturated to the 32-bit range; NaN gives 0.
std::int32_t RoundToEven(double x);

}  // namespace velmora::detail
