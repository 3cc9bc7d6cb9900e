#pragma once
// AnimationCurve: a keyframed curve (keys of time, value and tangents), evaluated with cubic
// Hermite interpolation between neighbouring keys; outside the keys it holds the end values.
//
// In content: { "keys": [ { "time": 0, "value": 1, "inTangent": 0, "outTangent": 0 }, ... ] }
// (key fields may be omitted: they default to 0).

#include <vector>

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   ///< slope arriving at the key (value per second)
  float outTangent = 0;  ///< slope leaving the key
  static void Reflect(platform::TypeBuilder<Keyframe>& t);
};

class AnimationCurve {
 public:
  /// Keys in ascending time order (the curve sorts them on load and on AddKey).
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  /// A straight line from (t0, v0) to (t1, v1) (both tangents the line's slope).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// A constant value between two times.
  static AnimationCurve Constant(float t0, float t1, float value);
  /// Smooth start and end (zero tangents).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  /// The value at `time`; 0 for a curve without keys; the key's value for one key.
  float Evaluate(float time) const;
  /// Inserts a key, keeping time order; returns its index.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  std::size_t length() const { return keys.size(); }
  /// Time of the first / last key (0 without keys).
  float startTime() const;
  float endTime() const;
  /// Sorts keys by time (content loading calls it).
  void SortKeys();
  static void Reflect(platform::TypeBuilder<AnimationCurve>& t);
};

}  // namespace velmora::engine

#include "platform/registry/value_codec.h"

namespace velmora::platform {
/// A curve reads as the record "AnimationCurve" and sorts its keys by time after reading.
template <>
struct ValueCodec<engine::AnimationCurve> {
  static ValueShape Shape() {
    return ValueShape{ValueKind::Record, &typeid(engine::AnimationCurve), nullptr};
  }
  static Value Write(const engine::AnimationCurve& v, const TypeRegistry& r) {
    return detail::WriteRecord(r, typeid(engine::AnimationCurve), &v);
  }
  static bool Read(engine::AnimationCurve& out, const Value& in, const TypeRegistry& r,
                   std::string& error) {
    engine::AnimationCurve curve;
    if (!detail::ReadRecord(r, typeid(engine::AnimationCurve), &curve, in, error))
      return false;
    curve.SortKeys();
    out = std::move(curve);
    return true;
  }
};
}  // namespace velmora::platform
