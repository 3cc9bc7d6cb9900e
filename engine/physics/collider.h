#pragma once
// Collider: the shape of an object for physics. Concrete shapes: BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider (convex) and CharacterController.
//
// A collider belongs to the nearest enabled Rigidbody on its object or a parent and moves with
// it; without one it is static and follows its transform at each physics step. Its layer is its
// object's layer; its size scales with the object's world scale. A trigger collider (isTrigger)
// reports OnTriggerEnter instead of colliding. Disabling the component (or deactivating the
// object) takes the collider out of the simulation.
//
// Content fields: "enabled", "isTrigger", "sharedMaterial" (a PhysicMaterial asset), plus the
// shape fields of each subclass.

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/physics/world/physics_types.h"
#include "engine/physics/world/physics_world.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

class PhysicMaterial;
class PhysicsSystem;
class Rigidbody;

class Collider : public Behaviour {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool isTrigger);
  /// The material asset (null: friction 0.6, no bounce).
  PhysicMaterial* sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(PhysicMaterial* material);
  /// Re-reads the material asset's values after they were changed.
  void RefreshMaterial();

  /// The rigid body this collider moves with, or null when static (or not simulated).
  Rigidbody* attachedRigidbody() const;
  /// The point of this collider closest to `position` (`position` itself when inside, or when the
  /// collider is not simulated).
  Vector3 ClosestPoint(Vector3 position) const;
  /// True while the collider is in the simulation (enabled on an active object).
  bool isSimulated() const { return handle_.IsSet(); }

  /// The world's handle (unset while not simulated). For the physics folder and tests.
  ColliderHandle handle() const { return handle_; }

  static void Reflect(platform::TypeBuilder<Collider>& t);

 protected:
  explicit Collider(ShapeType type) { shape_.type = type; }

  /// The shape in the object's local space (before scale): `shape_`, plus what a subclass keeps
  /// elsewhere (a mesh's points).
  virtual ShapeDef Shape() const { return shape_; }
  /// Sets one field of the shape and rebuilds the simulated shape: the one setter behind every
  /// collider kind's SetCenter, SetRadius, SetSize...
  template <class M>
  void SetShapeField(M ShapeDef::*field, M value) {
    shape_.*field = std::move(value);
    ShapeChanged();
  }
  /// Rebuilds the simulated shape after a change of what Shape() returns.
  void ShapeChanged();

  void OnEnable() override;
  void OnDisable() override;

  // Hooks for colliders that bring their own body (CharacterController).
  virtual void CreateInWorld(PhysicsSystem& system);
  virtual void DestroyInWorld(PhysicsSystem& system);
  /// Brings the world's collider up to date with the transform (each step).
  virtual void SyncToWorld(PhysicsSystem& system);
  virtual bool HasOwnBody() const { return false; }
  ColliderDef MakeDef() const;
  /// Records the transform's current pose, scale and layer as the world's.
  void RememberPose();
  PhysicsSystem* system() const { return system_; }

  bool isTrigger_ = false;
  PhysicMaterial* sharedMaterial_ = nullptr;
  // The one definition of the collider's shape; subclasses reflect its fields as their own.
  ShapeDef shape_;

  ColliderHandle handle_;
  // Last pose (world for a static collider, relative to the body's object for an attached one),
  // scale and layer given to the world, to notice changes at the next step.
  Vector3 syncedPosition_{0.0f};
  Quaternion syncedRotation_{1, 0, 0, 0};
  Vector3 syncedScale_{1.0f};
  int syncedLayer_ = 0;
  // The transform's pose stamp when pose and scale were last compared (0: compare next time).
  std::uint64_t syncedStamp_ = 0;

 private:
  friend class PhysicsSystem;
  friend class Rigidbody;

  PhysicsSystem* system_ = nullptr;  // set while simulated; cleared if the system goes first
  Rigidbody* body_ = nullptr;        // the Rigidbody it is attached to (valid while simulated)
  std::size_t slot_ = 0;             // index in the system's collider list
};

}  // namespace velmora::engine
