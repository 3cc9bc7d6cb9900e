#pragma once
// SimpleSlicer: a level prop that cuts any mesh object whose collider enters its trigger volume,
// without counting hits or raising events. Pieces of earlier cuts are cut again when they reach
// it; which objects can reach it is a matter of the level's physics layers.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Transform;
}  // namespace velmora::engine

namespace velmora::game {

class SimpleSlicer : public engine::Behaviour {
 public:
  float sliceForce = 0;
  float sliceForceRadius = 10;         ///< metres
  float sliceForceUpwardModifier = 1;  ///< metres
  float sliceMaxTorque = 25;
  /// Its up direction is the cut plane's normal.
  engine::Handle<engine::Transform> normalTransform;

  /// Cuts `target` by the plane (position, normal); a plane that misses leaves it untouched.
  void Slice(engine::GameObject& target, engine::Vector3 position, engine::Vector3 normal);

  static void Reflect(platform::TypeBuilder<SimpleSlicer>& t);

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace velmora::game
