#pragma once
// PhysicMaterial: a configuration asset with the surface properties of colliders that use it.
//
// Content (an asset file of type "PhysicMaterial"):
//   { "type": "PhysicMaterial", "dynamicFriction": 0.2, "staticFriction": 0.2, "bounciness": 1,
//     "frictionCombine": "Minimum", "bounceCombine": "Maximum" }
// Colliders read it when they are enabled or given it (Collider::SetSharedMaterial); changing an
// asset's values later reaches colliders through Collider::RefreshMaterial.

#include "engine/physics/world/physics_types.h"
#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

class PhysicMaterial : public ScriptableObject {
 public:
  float dynamicFriction = 0.6f;  // 0..inf; Bullet has one friction coefficient, this one
  float staticFriction = 0.6f;   // kept for content; not simulated separately
  float bounciness = 0.0f;       // 0..1
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  PhysicMaterialProperties properties() const;

  static void Reflect(platform::TypeBuilder<PhysicMaterial>& t);
};

}  // namespace velmora::engine
