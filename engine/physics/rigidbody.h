#pragma once
// Rigidbody: puts its object under the physics simulation. The colliders on the object and on
// children without a Rigidbody of their own give it its shape and centre of mass.
//
// A dynamic body is moved by the simulation; its transform is written after every physics step,
// and setting the transform teleports it. A kinematic body (isKinematic) is driven by its
// transform (or MovePosition / MoveRotation) and pushes dynamic bodies out of its way.
// Forces of every ForceMode take effect at the next physics step (physics_types.h). Velocities
// are m/s and rad/s in world axes. Deactivating the object (or destroying the component) removes
// the body; its velocity is then lost.
//
// Content fields: "mass" (kg, 1), "drag" (0), "angularDrag" (0.05), "useGravity" (true),
// "isKinematic" (false), "constraints" (RigidbodyConstraints flags, None), "maxAngularVelocity"
// (7 rad/s).

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/world/physics_types.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

class PhysicsSystem;

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDrag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool isKinematic);
  uint32_t constraints() const { return constraints_; }
  void SetConstraints(uint32_t constraints);
  /// Shorthand for the three rotation constraint bits.
  bool freezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
  void SetFreezeRotation(bool freeze);
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);

  Vector3 velocity() const;
  void SetVelocity(Vector3 velocity);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 radiansPerSecond);

  /// The body's pose in the simulation (the transform's after each step).
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;
  /// Moves the body at the next physics step: a kinematic body travels there (pushing what is in
  /// the way), a dynamic one is placed there keeping its velocity.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  /// Torque about the body's own axes.
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  /// An explosion of `explosionForce` at `explosionPosition` with `explosionRadius` (0: no limit):
  /// the push falls off linearly with the distance from the explosion to the closest point of the
  /// body's colliders, reaches nothing beyond the radius, is applied at that closest point, and
  /// points away from the explosion centre lowered by `upwardsModifier` metres (which lifts).
  void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  /// The world's handle (unset while the object is inactive). For the physics folder and tests.
  BodyHandle handle() const { return handle_; }

  static void Reflect(platform::TypeBuilder<Rigidbody>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  friend class FixedJoint;
  bool Live() const { return system_ != nullptr && handle_.IsSet(); }

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = kConstraintsNone;
  float maxAngularVelocity_ = 7.0f;

  PhysicsSystem* system_ = nullptr;
  BodyHandle handle_;
  std::size_t slot_ = 0;
  // The transform's pose after the last sync, to notice a teleport by the game.
  Vector3 syncedPosition_{0.0f};
  Quaternion syncedRotation_{1, 0, 0, 0};
  // The transform's pose stamp at the last sync (0: compare the pose itself next time).
  std::uint64_t syncedStamp_ = 0;
  // The body's pose as last written to the transform.
  Vector3 bodyPosition_{0.0f};
  Quaternion bodyRotation_{1, 0, 0, 0};
};

}  // namespace velmora::engine
