/*
 * Fills the type registry with the enumerations and classes that content may name for physics. The
 * engine's types go in first, then the physics assembly is opened and each enumeration and class
 * is added under its content name. Once the assembly has been registered, a further call leaves it
 * as it is.
 */
#include "engine/physics/register_physics_types.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/register_types.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void RegisterPhysicsTypes(platform::TypeRegistry& registry) {
  // Rigidbody names the engine's Component as its base, so that type has to be known before the
  // physics ones.
  RegisterEngineTypes(registry);
  auto physics = registry.BeginAssembly("velmora.engine.physics");
  // A repeated call gets no builder from BeginAssembly and ends here, which keeps the names from
  // being added twice.
  if (!physics) return;
  physics->Enum<ForceMode>("ForceMode")
      .Member("Force", ForceMode::Force)
      .Member("Acceleration", ForceMode::Acceleration)
      .Member("Impulse", ForceMode::Impulse)
      .Member("VelocityChange", ForceMode::VelocityChange);
  physics->Enum<PhysicMaterialCombine>("PhysicMaterialCombine")
      .Member("Average", PhysicMaterialCombine::Average)
      .Member("Minimum", PhysicMaterialCombine::Minimum)
      .Member("Multiply", PhysicMaterialCombine::Multiply)
      .Member("Maximum", PhysicMaterialCombine::Maximum);
  // As flags the values can be combined: FreezePosition stands beside its three axis bits, and
  // FreezeAll beside both groups.
  physics->Enum<RigidbodyConstraints>("RigidbodyConstraints")
      .Flags()
      .Member("None", kConstraintsNone)
      .Member("FreezePositionX", kFreezePositionX)
      .Member("FreezePositionY", kFreezePositionY)
      .Member("FreezePositionZ", kFreezePositionZ)
      .Member("FreezeRotationX", kFreezeRotationX)
      .Member("FreezeRotationY", kFreezeRotationY)
      .Member("FreezeRotationZ", kFreezeRotationZ)
      .Member("FreezePosition", kFreezePosition)
      .Member("FreezeRotation", kFreezeRotation)
      .Member("FreezeAll", kFreezeAll);
  physics->Enum<QueryTriggerInteraction>("QueryTriggerInteraction")
      .Member("UseGlobal", QueryTriggerInteraction::UseGlobal)
      .Member("Ignore", QueryTriggerInteraction::Ignore)
      .Member("Collide", QueryTriggerInteraction::Collide);
  physics->Type<PhysicMaterial>("PhysicMaterial");
  physics->Type<Rigidbody>("Rigidbody");
  // Collider is listed ahead of the box, sphere, capsule and mesh types, whose Reflect functions
  // declare it as their base.
  physics->Type<Collider>("Collider");
  physics->Type<BoxCollider>("BoxCollider");
  physics->Type<SphereCollider>("SphereCollider");
  physics->Type<CapsuleCollider>("CapsuleCollider");
  physics->Type<MeshCollider>("MeshCollider");
  physics->Type<CharacterController>("CharacterController");
  physics->Type<FixedJoint>("FixedJoint");
}

}  // namespace velmora::engine
