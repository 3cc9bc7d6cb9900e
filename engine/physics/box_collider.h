#pragma once
// BoxCollider: an oriented box. Content fields "center" and "size" (full edge lengths, metres,
// in the object's local space).

#include "engine/physics/collider.h"

namespace velmora::engine {

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ShapeType::Box) {}
  Vector3 center() const { return shape_.center; }
  void SetCenter(Vector3 center) { SetShapeField(&ShapeDef::center, center); }
  Vector3 size() const { return shape_.size; }
  void SetSize(Vector3 size) { SetShapeField(&ShapeDef::size, size); }

  static void Reflect(platform::TypeBuilder<BoxCollider>& t);
};

}  // namespace velmora::engine
