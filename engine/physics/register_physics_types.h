#pragma once
// Registers the physics types in assembly "velmora.engine.physics" (after the engine's own):
// Rigidbody, Collider, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
// CharacterController, FixedJoint, the PhysicMaterial asset and the enumerations ForceMode,
// PhysicMaterialCombine, RigidbodyConstraints (flags), QueryTriggerInteraction. Idempotent.
// Content that declares physics components needs it: call it from the application's (or a
// test's) registration, before loading content.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {

void RegisterPhysicsTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
