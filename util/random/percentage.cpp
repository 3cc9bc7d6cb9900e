/*
 * Compares a stored fraction with global draws and converts it to whole percent.
 */
#include "util/random/percentage.h"

#include "util/random/random_source.h"
#include "util/random/rounding.h"

namespace velmora {

bool Percentage::Roll() const {
  return GlobalRandom::Value() <= chance;
}

std::int32_t Percentage::Percent() const {
  // The product is formed in float before widening: 0.375 gives 37.5, then 38.
  return detail::RoundToEven(static_cast<double>(chance * MaxPercentage()));
}

void Percentage::Reflect(platform::TypeBuilder<Percentage>& type) {
  type.Field("chance", &Percentage::chance);
}

}  // namespace velmora
