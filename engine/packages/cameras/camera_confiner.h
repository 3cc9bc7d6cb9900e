#pragma once
// CameraConfiner: keeps the position of the virtual camera on the same object inside a volume,
// the collider `boundingVolume` (usually a trigger box around the arena). A position outside it
// is moved to the closest point of the collider (to within the physics engine's collision margin,
// a few centimetres); inside it is left alone. Without a volume (or
// while the collider is out of the simulation) nothing is confined.
//
// Content fields: "boundingVolume" (a collider reference, may be empty).

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

class Collider;

class CameraConfiner : public Behaviour {
 public:
  Handle<Collider> boundingVolume;

  void SetBoundingVolume(Collider* collider);
  /// `position` kept inside the volume.
  Vector3 Confine(Vector3 position) const;

  static void Reflect(platform::TypeBuilder<CameraConfiner>& type);
};

}  // namespace velmora::engine
