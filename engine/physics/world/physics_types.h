#pragma once
// Plain value types shared by the physics world and the physics components: handles, force modes,
// materials, shape descriptions and query results.
//
// Conventions: world space is x right, y up, z forward (left-handed); lengths in metres, masses in
// kilograms, times in seconds, velocities in metres per second, angular velocities in radians per
// second (as the engine's physics reports them), angles in degrees where a name says so.

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace velmora::engine {

// A generation-checked index into one of the world's tables. A handle whose object was destroyed
// (or that was never set) is stale: the world rejects it and reports "missing" values for it.
template <typename Tag>
struct PhysicsHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object

  bool IsSet() const { return generation != 0; }
  friend bool operator==(PhysicsHandle, PhysicsHandle) = default;
  friend auto operator<=>(PhysicsHandle, PhysicsHandle) = default;
};

struct BodyTag {};
struct ColliderTag {};
struct JointTag {};
using BodyHandle = PhysicsHandle<BodyTag>;
using ColliderHandle = PhysicsHandle<ColliderTag>;
using JointHandle = PhysicsHandle<JointTag>;

// How AddForce-style calls interpret their vector. Every mode accumulates and takes effect at the
// next physics step (reading the velocity right after the call still shows the old value):
//   Force          newtons, applied over the step: dv = F * dt / mass
//   Acceleration   m/s^2, applied over the step, mass ignored: dv = a * dt
//   Impulse        newton-seconds, applied at once at the step: dv = J / mass
//   VelocityChange m/s, mass ignored: dv = v
// For torques the same with the inertia tensor in place of the mass.
enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

// How two materials' values are combined. When the two colliders ask for different modes, the one
// that comes later in this list wins (Average < Minimum < Multiply < Maximum).
enum class PhysicMaterialCombine { Average = 0, Minimum = 2, Multiply = 1, Maximum = 3 };

// Surface properties of a collider. Defaults are those of a collider without a material.
struct PhysicMaterialProperties {
  float dynamicFriction =
      0.6f;  // 0..inf, friction while sliding (Bullet has one coefficient: this one)
  float staticFriction = 0.6f;  // kept for content; Bullet uses dynamicFriction for both
  float bounciness = 0.0f;      // 0..1, restitution
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

// Combines two values by the rule above (the mode of higher priority of the two is used).
float CombineMaterialValue(float a, PhysicMaterialCombine modeA, float b,
                           PhysicMaterialCombine modeB);

// Whether a query reports trigger colliders. UseGlobal follows the world's queriesHitTriggers
// switch (on by default).
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Layer masks: bit i set means layer i (0..31) takes part.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kDefaultRaycastLayers =
    ~(1u << 2);  // every layer but "Ignore Raycast" (2)

enum class ShapeType { Box, Sphere, Capsule, ConvexHull };

// Geometry of one collider in its own object's space, before the object's scale.
struct ShapeDef {
  ShapeType type = ShapeType::Box;
  glm::vec3 center{0.0f};         // offset of the shape in the object's local space
  glm::vec3 size{1.0f};           // Box: full edge lengths
  float radius = 0.5f;            // Sphere, Capsule
  float height = 2.0f;            // Capsule: total height including both caps
  int direction = 1;              // Capsule: axis 0 = x, 1 = y, 2 = z
  std::vector<glm::vec3> points;  // ConvexHull: any point cloud; simplified when built
};

// Constraint bits of a body (freeze motion along or about world axes).
enum RigidbodyConstraints : uint32_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// One hit of a ray or shape cast.
struct WorldHit {
  ColliderHandle collider;
  BodyHandle body;         // not set for a static collider
  glm::vec3 point{0.0f};   // world position of the hit
  glm::vec3 normal{0.0f};  // surface normal at the hit, unit length, pointing towards the caster
  float distance = 0.0f;   // metres from the origin along the direction
};

// One point of a touching pair, as the world reports it: `normal` points from collider b towards
// collider a (out of b's surface), `separation` is negative when the shapes overlap.
struct WorldContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float separation = 0.0f;
};

// A pair of colliders that started touching in the last step. a < b by handle order.
struct ContactBegin {
  ColliderHandle a;
  ColliderHandle b;
  bool trigger = false;  // one of the two is a trigger: no contact response, a trigger entry
  std::vector<WorldContactPoint> points;  // empty for triggers
  // Linear velocities of the two bodies (zero for static colliders) at the start of the step, i.e.
  // the velocities with which they met, before the solver pushed them apart.
  glm::vec3 impactVelocityA{0.0f};
  glm::vec3 impactVelocityB{0.0f};
};

// A pair of colliders that stopped touching (or would, for TouchingPairs). a < b by handle order.
struct ContactEnd {
  ColliderHandle a;
  ColliderHandle b;
  bool trigger = false;  // one of the two is a trigger: a trigger exit, else a collision exit
};

}  // namespace velmora::engine
