#pragma once
// ScaledCurve: a keyframed curve with a multiplier, edited in content ("scale", "curve").

#include <vector>

#include "engine/animation_curve.h"
#include "platform/registry/type_registry.h"

namespace velmora {

class ScaledCurve {
 public:
  float scale = 1;
  /// By default a straight line from (time 0, value 1) to (time 1, value 0).
  engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 1, 1, 0);

  ScaledCurve() = default;
  explicit ScaledCurve(std::vector<engine::Keyframe> keyframes);
  /// Two keys with zero tangents: (0, firstValue) and (secondTime, secondValue).
  ScaledCurve(float firstValue, float secondTime, float secondValue);

  /// curve(time) * scale.
  float Evaluate(float time) const { return curve.Evaluate(time) * scale; }
  /// The time of the last key (0 for a curve without keys).
  float EndTime() const { return curve.endTime(); }

  static void Reflect(platform::TypeBuilder<ScaledCurve>& type);
};

}  // namespace velmora
