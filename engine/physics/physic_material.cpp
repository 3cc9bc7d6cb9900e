/*
 * Packs the asset's surface values into the plain struct that colliders hand to the physics world,
 * and registers the same fields for content.
 */
#include "engine/physics/physic_material.h"

#include "platform/registry/type_registry.h"

namespace velmora::engine {

PhysicMaterialProperties PhysicMaterial::properties() const {
  // Positional: the first three values are all floats, so swapping two would still compile.
  return PhysicMaterialProperties{dynamicFriction, staticFriction, bounciness, frictionCombine,
                                  bounceCombine};
}

void PhysicMaterial::Reflect(platform::TypeBuilder<PhysicMaterial>& t) {
  t.Base<ScriptableObject>()
      .Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
      .Field("staticFriction", &PhysicMaterial::staticFriction)
      .Field("bounciness", &PhysicMaterial::bounciness)
      .Field("frictionCombine", &PhysicMaterial::frictionCombine)
      .Field("bounceCombine", &PhysicMaterial::bounceCombine);
}

}  // namespace velmora::engine
