/*
 * Draws from, clamps to and interpolates over a float range, with Lerp and InverseLerp as opposite
 * mappings.
 */
#include "util/random/min_max_float.h"

#include "util/random/random_source.h"

namespace velmora {

float MinMaxFloat::GetRandom() const {
  return GlobalRandom::Range(min, max);
}

float MinMaxFloat::Clamp(float v) const {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

float MinMaxFloat::Lerp(float t) const {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return min + (max - min) * t;
}

float MinMaxFloat::InverseLerp(float t) const {
  // Avoids dividing by zero below. For the range 10 to 20, t = 15 gives 0.5.
  if (min == max) return 0;
  const float v = (t - min) / (max - min);
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

void MinMaxFloat::Reflect(platform::TypeBuilder<MinMaxFloat>& type) {
  type.Field("min", &MinMaxFloat::min).Field("max", &MinMaxFloat::max);
}

}  // namespace velmora
