#pragma once
// SphereCollider: content fields "center" and "radius" (metres; scaled by the largest axis of the
// object's world scale).

#include "engine/physics/collider.h"

namespace velmora::engine {

class SphereCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);
  float radius() const { return radius_; }
  void SetRadius(float radius);

  static void Reflect(platform::TypeBuilder<SphereCollider>& t);

 protected:
  ShapeDef Shape() const override;

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace velmora::engine
