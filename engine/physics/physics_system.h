#pragma once
// PhysicsSystem: the runtime's physics. It owns the PhysicsWorld, keeps the simulated components
// (rigid bodies, colliders, joints, character controllers) in step with their transforms, runs the
// fixed physics step and dispatches the contact begins and ends of each step to the behaviours of
// both objects (OnTriggerEnter / OnTriggerExit, OnCollisionEnter / OnCollisionExit).
//
// One per Runtime, added on first use by any physics component (PhysicsSystem::Of). The layer
// collision matrix is taken from the runtime's content (physics_layers.json) at every step.
//
// Fixed step, in order:
//   1. the layer matrix, then transforms moved by the game: a dynamic body is teleported, a
//      kinematic one (and a character controller) travels to its transform (pushing bodies with
//      that speed) unless it jumped more than kKinematicTeleportDistance, a static collider moves;
//   2. the world step;
//   3. dynamic bodies write their poses to their transforms; broken joints are released;
//   4. every contact end, then every begin of the step is dispatched, in a stable order (by
//      collider creation). Trigger pairs call OnTriggerExit / OnTriggerEnter(other) on both
//      objects, solid pairs OnCollisionExit / OnCollisionEnter on both, each with its own view of
//      the pair (an exit's Collision has no contact points). A receiver is the collider's object
//      and, when different, the object of its rigid body. The reports are queued before the first
//      call, and every call first checks that both colliders still exist: a callback may destroy
//      objects, add components or load a scene.
//
// A collider that leaves the simulation (disabled, its object deactivated or destroyed) ends its
// pairs at once: the behaviours of both objects that are still active get the exit, the other
// collider being the one that left for the remaining side.

#include <memory>
#include <vector>

#include "engine/physics/world/physics_world.h"
#include "engine/system.h"

namespace velmora::engine {

class CharacterController;
class Collider;
class FixedJoint;
class Rigidbody;

class PhysicsSystem final : public System {
 public:
  /// Metres a kinematic body may move in one step and still travel (rather than teleport).
  static constexpr float kKinematicTeleportDistance = 1.0f;

  PhysicsSystem();
  ~PhysicsSystem() override;
  SystemGroup group() const override { return SystemGroup::Physics; }

  /// The runtime's physics system, added on first use.
  static PhysicsSystem& Of(Runtime& runtime);
  /// The current runtime's physics system (Runtime::Get()).
  static PhysicsSystem& Current();

  PhysicsWorld& world() { return world_; }
  const PhysicsWorld& world() const { return world_; }

  /// Brings the world up to date with transforms moved since the last step (also done at the
  /// start of every step; queries call it when autoSyncTransforms is on).
  void SyncTransforms();
  bool autoSyncTransforms() const { return autoSyncTransforms_; }
  void SetAutoSyncTransforms(bool on) { autoSyncTransforms_ = on; }

  /// The collider component of a world collider (null when it is gone).
  Collider* ColliderOf(ColliderHandle handle) const;

  void FixedStep(Runtime& runtime, float seconds) override;

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class FixedJoint;
  friend class CharacterController;

  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(FixedJoint& joint);
  void Remove(FixedJoint& joint);
  /// Attaches a collider to the nearest simulated Rigidbody on its object or a parent (or makes it
  /// static), in the world and on the component.
  void Rehome(Collider& collider);
  /// The live rigid body a collider belongs to: on its object or the nearest parent; or none.
  static Rigidbody* BodyFor(const Collider& collider);
  void SyncLayers(Runtime& runtime);
  /// Moves one body to its transform when the game moved it (see SyncTransforms).
  void SyncBody(Rigidbody& body);
  void WriteBack();
  struct Report;
  void Dispatch(const std::vector<Report>& reports);
  /// Takes a collider out of the simulation (it was disabled or its object deactivated or
  /// destroyed); the pairs it touched end, and both sides hear of it.
  void Release(Collider& collider);
  template <class T>
  static void AddTo(std::vector<T*>& list, T& item);
  template <class T>
  static void RemoveFrom(std::vector<T*>& list, T& item);

  PhysicsWorld world_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<FixedJoint*> joints_;
  bool autoSyncTransforms_ = false;
};

}  // namespace velmora::engine
