#pragma once
// CapsuleCollider: content fields "center", "radius", "height" (total, caps included; a height
// below the diameter gives a sphere) and "direction" (axis: 0 = x, 1 = y, 2 = z).

#include "engine/physics/collider.h"

namespace velmora::engine {

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(ShapeType::Capsule) {}
  Vector3 center() const { return shape_.center; }
  void SetCenter(Vector3 center) { SetShapeField(&ShapeDef::center, center); }
  float radius() const { return shape_.radius; }
  void SetRadius(float radius) { SetShapeField(&ShapeDef::radius, radius); }
  float height() const { return shape_.height; }
  void SetHeight(float height) { SetShapeField(&ShapeDef::height, height); }
  int direction() const { return shape_.direction; }
  void SetDirection(int direction) { SetShapeField(&ShapeDef::direction, direction); }

  static void Reflect(platform::TypeBuilder<CapsuleCollider>& t);
};

}  // namespace velmora::engine
