#pragma once
// MinMaxInt: an integer range that designers edit in content ("min", "max"). Its random draw
// excludes max, like the engine's integer range; GetRandomInclusive includes it.

#include <cstdint>

#include "platform/registry/type_registry.h"

namespace velmora {

class MinMaxInt {
 public:
  std::int32_t min = 0;
  std::int32_t max = 0;

  MinMaxInt() = default;
  MinMaxInt(std::int32_t aMin, std::int32_t aMax) : min(aMin), max(aMax) {}

  /// Uniform in [min, max) from the global generator; min when min == max.
  std::int32_t GetRandom() const;
  /// Uniform in [min, max], max included (also when max is the largest 32-bit integer).
  std::int32_t GetRandomInclusive() const;
  /// The same as GetRandom(); explicit, since every conversion draws a new number.
  explicit operator std::int32_t() const { return GetRandom(); }

  std::int32_t Clamp(std::int32_t v) const;
  /// min - min*t + max*t in 32-bit float (t not clamped), rounded to the nearest integer with ties
  /// to even, then clamped to [min, max]: MinMaxInt(0, 10).Lerp(0.25f) == 2, Lerp(2) == 10.
  /// A NaN t gives min.
  std::int32_t Lerp(float t) const;
  bool CheckBounds(std::int32_t check) const { return min <= check && check <= max; }

  static void Reflect(platform::TypeBuilder<MinMaxInt>& type);
};

}  // namespace velmora
