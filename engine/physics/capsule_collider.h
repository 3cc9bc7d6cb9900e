#pragma once
// CapsuleCollider: content fields "center", "radius", "height" (total, caps included; a height
// below the diameter gives a sphere) and "direction" (axis: 0 = x, 1 = y, 2 = z).

#include "engine/physics/collider.h"

namespace velmora::engine {

class CapsuleCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);
  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  void SetDirection(int direction);

  static void Reflect(platform::TypeBuilder<CapsuleCollider>& t);

 protected:
  ShapeDef Shape() const override;

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace velmora::engine
