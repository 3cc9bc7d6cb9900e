#pragma once
// ScorePosition: a world position with an amount (points shown there), carried by events.

#include <cstdint>

#include "engine/math.h"
#include "platform/registry/type_registry.h"

namespace velmora {

struct ScorePosition {
  engine::Vector3 position{0, 0, 0};
  std::int32_t amount = 0;

  friend bool operator==(const ScorePosition&, const ScorePosition&) = default;
  static void Reflect(platform::TypeBuilder<ScorePosition>& type);
};

}  // namespace velmora
