#pragma once
// SphereCollider: content fields "center" and "radius" (metres; scaled by the largest axis of the
// object's world scale).

#include "engine/physics/collider.h"

namespace velmora::engine {

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ShapeType::Sphere) {}
  Vector3 center() const { return shape_.center; }
  void SetCenter(Vector3 center) { SetShapeField(&ShapeDef::center, center); }
  float radius() const { return shape_.radius; }
  void SetRadius(float radius) { SetShapeField(&ShapeDef::radius, radius); }

  static void Reflect(platform::TypeBuilder<SphereCollider>& t);
};

}  // namespace velmora::engine
