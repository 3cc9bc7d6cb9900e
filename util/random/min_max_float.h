#pragma once
// MinMaxFloat: a closed range [min, max] that designers edit in content ("min", "max").

#include "platform/registry/type_registry.h"

namespace velmora {

class MinMaxFloat {
 public:
  float min = 0;
  float max = 0;

  MinMaxFloat() = default;
  MinMaxFloat(float aMin, float aMax) : min(aMin), max(aMax) {}

  /// Uniform in [min, max], both ends included, from the global generator.
  float GetRandom() const;
  /// The same as GetRandom(); explicit, since every conversion draws a new number.
  explicit operator float() const { return GetRandom(); }

  /// min if v < min, else max if v > max, else v.
  float Clamp(float v) const;
  /// min + (max - min) * t, with t first clamped to 0..1.
  float Lerp(float t) const;
  /// (t - min) / (max - min) clamped to 0..1; 0 when min == max.
  float InverseLerp(float t) const;
  /// min <= check <= max.
  bool CheckBounds(float check) const { return min <= check && check <= max; }

  static void Reflect(platform::TypeBuilder<MinMaxFloat>& type);
};

}  // namespace velmora
