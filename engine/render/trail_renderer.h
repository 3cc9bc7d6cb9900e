#pragma once
// TrailRenderer: a ribbon behind a moving object. While `emitting`, the object's position is
// recorded after every frame's LateUpdate when it has moved at least `minVertexDistance`; each
// point lives `time` seconds of game time. Switching emitting off stops new points; the trail
// then shrinks away as its points age. The ribbon fades from the object (head) to its tail.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/render/enabled_list.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class TrailRenderer : public Behaviour {
 public:
  float time = 0.35f;   // seconds a point lives
  float width = 0.25f;  // metres at the head
  Color color{1, 1, 1, 0.8f};
  bool emitting = true;
  float minVertexDistance = 0.05f;  // metres

  // Drops every point.
  void Clear();
  // The points to draw, head (newest, the object itself while emitting) first.
  void Points(std::vector<Vector3>& out) const;
  std::size_t pointCount() const { return points_.size(); }

  static const std::vector<TrailRenderer*>& Enabled() {
    return EnabledList<TrailRenderer>::items();
  }
  static void Reflect(platform::TypeBuilder<TrailRenderer>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Point {
    Vector3 position;
    double born;
  };
  friend class EnabledList<TrailRenderer>;
  std::size_t enabledSlot_ = EnabledList<TrailRenderer>::kNone;
  std::deque<Point> points_;  // newest at the front
  double now_ = 0;
  std::uint64_t stamp_ = 0;  // the transform's pose stamp at the last full update
};

}  // namespace velmora::engine
