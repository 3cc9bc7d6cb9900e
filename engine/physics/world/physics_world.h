#pragma once
// The physics world: rigid bodies, colliders, joints, stepping, contact-begin reports and queries,
// on Bullet. It knows nothing of game objects; the physics components (rigidbody.h, collider.h) map
// objects onto it, and tests drive it directly.
//
// Model
// - A body is a dynamic or kinematic rigid body. Its pose is the pose of the object that carries it
//   (its pivot), not its centre of mass, which the world derives from the body's solid colliders.
// - A collider is a shape on an object. A collider attached to a body moves with it (solid ones
//   give the body its shape and centre of mass); one without a body is static and moves only when told.
//   A trigger collider takes part in contacts without any response and reports trigger entries.
// - Pairs are considered only when their layers collide in the layer matrix, and only when it can
//   matter: a trigger pair needs a body on one side, a solid pair a dynamic body on one side.
//   Colliders of one body never touch each other.
//
// Threads: one thread at a time (the engine's main thread). Handles stay valid until destroyed;
// calls with a stale handle assert in debug builds and return neutral values otherwise.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/world/physics_types.h"

namespace velmora::engine {

struct PhysicsWorldSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  int solverIterations = 6;
  // Relative speed below which contacts do not bounce (m/s).
  float bounceThreshold = 2.0f;
  // A body goes to sleep when it moves slower than `sleepLinearSpeed` and turns slower than
  // `sleepAngularSpeed` (or than sleepLinearSpeed / its bounding radius, for small bodies) for
  // `sleepTime` seconds, together with everything it rests on. Each world keeps its own (Bullet's
  // is one process-wide value; the world judges rest itself).
  float sleepLinearSpeed = 0.5f;   // m/s
  float sleepAngularSpeed = 0.5f;  // rad/s
  float sleepTime = 0.5f;          // s
  bool queriesHitTriggers = true;
};

struct BodyDef {
  glm::vec3 position{0.0f};  // pivot of the carrying object, world space
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float mass = 1.0f;                // kg, clamped to at least 1e-7
  float drag = 0.0f;                // per second: v *= 1 / (1 + dt * drag) every step
  float angularDrag = 0.05f;        // per second, likewise for the angular velocity
  float maxAngularVelocity = 7.0f;  // rad/s, the spin is clamped to it after every step
  bool useGravity = true;
  bool isKinematic = false;  // moved only by SetBodyPose / MoveBody, pushes dynamic bodies
  uint32_t constraints = kConstraintsNone;  // RigidbodyConstraints bits
  uint64_t userData = 0;
};

struct ColliderDef {
  ShapeDef shape;
  glm::vec3 scale{1.0f};  // lossy world scale of the collider's object
  // World pose of the collider's object. For a collider on a body, its offset from the body is
  // taken from the two poses at the time of the call.
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  BodyHandle body;  // unset: a static collider
  bool isTrigger = false;
  int layer = 0;  // 0..31
  PhysicMaterialProperties material;
  uint64_t userData = 0;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsWorldSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  const PhysicsWorldSettings& Settings() const;
  void SetGravity(glm::vec3 gravity);
  void SetQueriesHitTriggers(bool on);

  // --- Layer matrix (all pairs collide by default) -------------------------------------------
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Mask of the layers that layer `layer` collides with.
  uint32_t LayerCollisionMask(int layer) const;

  // --- Bodies ---------------------------------------------------------------------------------
  BodyHandle CreateBody(const BodyDef& def);
  // Destroys the body and the joints on it; its colliders stay, as static colliders at their pose.
  void DestroyBody(BodyHandle body);
  bool IsValid(BodyHandle body) const;

  glm::vec3 BodyPosition(BodyHandle body) const;
  glm::quat BodyRotation(BodyHandle body) const;
  glm::vec3 WorldCenterOfMass(BodyHandle body) const;
  // Teleports the body (and its colliders); velocities are kept.
  void SetBodyPose(BodyHandle body, glm::vec3 position, glm::quat rotation);
  // Moves the body to the pose during the next step: a kinematic body travels there with the
  // velocity that takes (and pushes what is in the way), a dynamic body is placed there at the
  // start of the step, keeping its velocity.
  void MoveBody(BodyHandle body, glm::vec3 position, glm::quat rotation);
  void MoveBodyPosition(BodyHandle body, glm::vec3 position);
  void MoveBodyRotation(BodyHandle body, glm::quat rotation);

  glm::vec3 Velocity(BodyHandle body) const;
  glm::vec3 AngularVelocity(BodyHandle body) const;  // rad/s, world axes
  void SetVelocity(BodyHandle body, glm::vec3 velocity);
  void SetAngularVelocity(BodyHandle body, glm::vec3 angularVelocity);

  void AddForce(BodyHandle body, glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyHandle body, glm::vec3 force, glm::vec3 position,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(BodyHandle body, glm::vec3 torque,
                 ForceMode mode = ForceMode::Force);  // world axes
  void AddRelativeTorque(BodyHandle body, glm::vec3 torque, ForceMode mode = ForceMode::Force);
  // An explosion at `position`: the body is pushed at the point of its solid colliders closest to
  // the explosion (its centre of mass when it has none), along the direction from the explosion
  // centre, lowered by `upwardsModifier` metres, to that point. The force falls off linearly from
  // `force` at distance 0 to nothing at `radius`; beyond the radius nothing happens. A radius of 0
  // applies the full force at any distance.
  void AddExplosionForce(BodyHandle body, float force, glm::vec3 position, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  float Mass(BodyHandle body) const;
  void SetMass(BodyHandle body, float mass);
  float Drag(BodyHandle body) const;
  void SetDrag(BodyHandle body, float drag);
  float AngularDrag(BodyHandle body) const;
  void SetAngularDrag(BodyHandle body, float angularDrag);
  float MaxAngularVelocity(BodyHandle body) const;
  void SetMaxAngularVelocity(BodyHandle body, float maxAngularVelocity);
  bool UseGravity(BodyHandle body) const;
  void SetUseGravity(BodyHandle body, bool useGravity);
  bool IsKinematic(BodyHandle body) const;
  void SetKinematic(BodyHandle body, bool kinematic);
  uint32_t Constraints(BodyHandle body) const;
  void SetConstraints(BodyHandle body, uint32_t constraints);
  bool IsSleeping(BodyHandle body) const;
  // Whether the body was awake during the last step: only then can the step have moved it.
  bool AwakeInLastStep(BodyHandle body) const;
  void WakeUp(BodyHandle body);
  void Sleep(BodyHandle body);
  uint64_t BodyUserData(BodyHandle body) const;

  // --- Colliders ------------------------------------------------------------------------------
  ColliderHandle CreateCollider(const ColliderDef& def);
  void DestroyCollider(ColliderHandle collider);
  bool IsValid(ColliderHandle collider) const;

  // New world pose of the collider's object: moves a static collider; for a collider on a body,
  // sets its offset from the body's current pose.
  void SetColliderPose(ColliderHandle collider, glm::vec3 position, glm::quat rotation);
  void SetColliderShape(ColliderHandle collider, const ShapeDef& shape, glm::vec3 scale);
  // Moves the collider onto `body` (or makes it static when unset), keeping its world pose.
  void AttachCollider(ColliderHandle collider, BodyHandle body);
  void SetColliderTrigger(ColliderHandle collider, bool isTrigger);
  void SetColliderLayer(ColliderHandle collider, int layer);
  void SetColliderMaterial(ColliderHandle collider, const PhysicMaterialProperties& material);

  BodyHandle ColliderBody(ColliderHandle collider) const;
  bool IsTrigger(ColliderHandle collider) const;
  int ColliderLayer(ColliderHandle collider) const;
  uint64_t ColliderUserData(ColliderHandle collider) const;
  // World pose of the collider's object.
  glm::vec3 ColliderPosition(ColliderHandle collider) const;
  glm::quat ColliderRotation(ColliderHandle collider) const;
  // Number of vertices of a hull collider after simplification (0 for other shapes).
  int HullVertexCount(ColliderHandle collider) const;
  // The point of the collider closest to `point` (the point itself when it is inside).
  glm::vec3 ClosestPoint(ColliderHandle collider, glm::vec3 point) const;

  // --- Joints ---------------------------------------------------------------------------------
  // Locks the current pose of `a` relative to `b` (to the world when `b` is unset). The joint
  // breaks when it needs more than `breakForce` newtons (or `breakTorque` newton-metres) to hold.
  JointHandle CreateFixedJoint(BodyHandle a, BodyHandle b,
                               float breakForce = std::numeric_limits<float>::infinity(),
                               float breakTorque = std::numeric_limits<float>::infinity());
  void DestroyJoint(JointHandle joint);
  bool IsValid(JointHandle joint) const;
  bool IsJointBroken(JointHandle joint) const;

  // --- Stepping -------------------------------------------------------------------------------
  // One fixed step of `dt` seconds: pending forces and moves, drag, the Bullet step, contact
  // begins and ends. The begins and ends of the step replace those of the previous one.
  void Step(float dt);
  const std::vector<ContactBegin>& ContactBegins() const;
  // Pairs that touched after the previous step and no longer do. A pair whose collider is
  // destroyed ends without a report here: ask TouchingPairs before destroying it.
  const std::vector<ContactEnd>& ContactEnds() const;
  // The pairs `collider` is part of that touched after the last step.
  std::vector<ContactEnd> TouchingPairs(ColliderHandle collider) const;
  // Joints that broke during the last step.
  const std::vector<JointHandle>& BrokenJoints() const;

  // --- Queries (triggers follow `triggers`, see QueryTriggerInteraction) -------------------------
  std::optional<WorldHit> Raycast(
      glm::vec3 origin, glm::vec3 direction,
      float maxDistance = std::numeric_limits<float>::infinity(),
      uint32_t layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Every hit along the ray, nearest first.
  std::vector<WorldHit> RaycastAll(
      glm::vec3 origin, glm::vec3 direction,
      float maxDistance = std::numeric_limits<float>::infinity(),
      uint32_t layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  std::optional<WorldHit> SphereCast(
      glm::vec3 origin, float radius, glm::vec3 direction,
      float maxDistance = std::numeric_limits<float>::infinity(),
      uint32_t layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Colliders that touch or lie inside the sphere, each once, in the broadphase's order.
  std::vector<ColliderHandle> OverlapSphere(
      glm::vec3 center, float radius, uint32_t layerMask = kAllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

  // Sweep of a capsule (axis along `rotation`'s y) from `from` by `motion`, against solid colliders
  // on `layerMask`, ignoring the colliders of `ignoreBody`. Hits whose normal does not oppose the
  // motion are skipped, so a capsule resting on a floor can slide along it. `distance` of the hit
  // is the free travel along the motion.
  std::optional<WorldHit> CapsuleSweep(glm::vec3 from, glm::quat rotation, float radius,
                                       float height, glm::vec3 motion, uint32_t layerMask,
                                       BodyHandle ignoreBody) const;
  struct Penetration {
    ColliderHandle collider;
    glm::vec3 normal{0.0f};  // direction that moves the capsule out
    float depth = 0.0f;      // metres, positive
  };
  // Solid colliders that the capsule overlaps by more than `tolerance`.
  std::vector<Penetration> CapsulePenetrations(glm::vec3 center, glm::quat rotation, float radius,
                                               float height, uint32_t layerMask,
                                               BodyHandle ignoreBody, float tolerance) const;

  // Counts for tests and benchmarks.
  struct Statistics {
    int narrowphasePairs = 0;  // pairs whose shapes were tested in the last step
    int carriedPairs = 0;      // pairs whose contacts were carried over untested (barely moved)
    int touchingPairs = 0;     // collider pairs touching after the last step
    int broadphasePairs = 0;   // pairs whose bounds overlap
    int visitedPairs = 0;      // of those, the pairs of awake objects the last step looked at
  };
  Statistics Stats() const;
  int BodyCount() const;
  int ColliderCount() const;
  int AwakeBodyCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::engine
