#pragma once
// LineRenderer: a ribbon of constant width through a list of points (an aiming line, a laser).
// Points are world positions, or local to the object when `useWorldSpace` is false.

#include <cstddef>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/render/enabled_list.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class LineRenderer : public Behaviour {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  float width = 0.1f;  // metres
  Color color{1, 1, 1, 1};

  int positionCount() const { return static_cast<int>(positions.size()); }
  // Grows or shrinks the list (new points at the origin).
  void SetPositionCount(int count);
  // Sets point `index` (0 <= index < positionCount, a programmer error otherwise).
  void SetPosition(int index, Vector3 position);
  // The points in world space.
  void WorldPoints(std::vector<Vector3>& out) const;

  static const std::vector<LineRenderer*>& Enabled() { return EnabledList<LineRenderer>::items(); }
  static void Reflect(platform::TypeBuilder<LineRenderer>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EnabledList<LineRenderer>;
  std::size_t enabledSlot_ = EnabledList<LineRenderer>::kNone;
};

}  // namespace velmora::engine
