#pragma once
// Percentage: a probability stored as a fraction ("chance", 0..1) and edited as whole percent.

#include <cstdint>

#include "platform/registry/type_registry.h"

namespace velmora {

class Percentage {
 public:
  float chance = 0.5f;

  Percentage() = default;
  /// chance = v / 100.
  explicit Percentage(std::int32_t v) : chance(static_cast<float>(v) / MaxPercentage()) {}

  /// True when a unit draw of the global generator (0..1, both included) is <= chance: a chance of
  /// 1 always succeeds, a chance of 0 only when the draw is exactly 0.
  bool Roll() const;

  /// chance as whole percent, nearest with ties to even (0.125 -> 12).
  std::int32_t Percent() const;
  void SetPercent(std::int32_t value) { chance = static_cast<float>(value) / MaxPercentage(); }

  static void Reflect(platform::TypeBuilder<Percentage>& type);

 private:
  static constexpr float MaxPercentage() { return 100; }
};

}  // namespace velmora
