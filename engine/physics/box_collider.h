#pragma once
// BoxCollider: an oriented box. Content fields "center" and "size" (full edge lengths, metres,
// in the object's local space).

#include "engine/physics/collider.h"

namespace velmora::engine {

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);
  Vector3 size() const { return size_; }
  void SetSize(Vector3 size);

  static void Reflect(platform::TypeBuilder<BoxCollider>& t);

 protected:
  ShapeDef Shape() const override;

 private:
  Vector3 center_{0.0f};
  Vector3 size_{1.0f};
};

}  // namespace velmora::engine
