/*
 * Builds keyframed curves and evaluates them by finding the two keys around a time and blending
 * their values and tangents. The search is binary and relies on keys being in time order, which
 * the constructor and AddKey maintain; code that edits the public key list directly must call
 * SortKeys before evaluating.
 */
#include "engine/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/registry/type_registry.h"

namespace velmora::engine {

void Keyframe::Reflect(platform::TypeBuilder<Keyframe>& t) {
  t.Field("time", &Keyframe::time)
      .Field("value", &Keyframe::value)
      .Field("inTangent", &Keyframe::inTangent)
      .Field("outTangent", &Keyframe::outTangent);
}

void AnimationCurve::Reflect(platform::TypeBuilder<AnimationCurve>& t) {
  t.Field("keys", &AnimationCurve::keys);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {
  SortKeys();
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so they get a flat slope. Passing the later time first gives
  // the same line, because the slope keeps its sign and the constructor sorts the keys.
  float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Finds the first key later than time. The end checks above ensure that it exists and has a
  // predecessor, so next - 1 is valid.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  // An infinite tangent makes a step, as editors use it for constant segments.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt below.
  // Linear(0, 0, 2, 10) at 0.5 has slope 5 and s = 0.25; the terms 0 + 1.40625 + 1.5625 - 0.46875
  // add up to 2.5, a point on the line.
  float s = (time - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

int AnimationCurve::AddKey(Keyframe key) {
  // A key with an already used time goes after the existing ones, matching the stable order of
  // SortKeys.
  auto it = std::upper_bound(keys.begin(), keys.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  it = keys.insert(it, key);
  return static_cast<int>(it - keys.begin());
}

float AnimationCurve::startTime() const {
  return keys.empty() ? 0 : keys.front().time;
}
float AnimationCurve::endTime() const {
  return keys.empty() ? 0 : keys.back().time;
}

void AnimationCurve::SortKeys() {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace velmora::engine
