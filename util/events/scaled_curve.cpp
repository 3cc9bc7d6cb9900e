/*
 * Builds curves from keyframes and registers the fields by name; both constructors leave scale at
 * 1, so Evaluate returns the plain curve value until it is changed.
 */
#include "util/events/scaled_curve.h"

#include <utility>

namespace velmora {

ScaledCurve::ScaledCurve(std::vector<engine::Keyframe> keyframes) : curve(std::move(keyframes)) {}

ScaledCurve::ScaledCurve(float firstValue, float secondTime, float secondValue)
    : curve(std::vector<engine::Keyframe>{{0, firstValue, 0, 0}, {secondTime, secondValue, 0, 0}}) {
}

void ScaledCurve::Reflect(platform::TypeBuilder<ScaledCurve>& type) {
  type.Field("scale", &ScaledCurve::scale).Field("curve", &ScaledCurve::curve);
}

}  // namespace velmora
