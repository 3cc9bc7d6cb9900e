#pragma once
// FixedJoint: locks its object's Rigidbody to `connectedBody` in the relative pose they have when
// the joint connects (when it is enabled, or when connectedBody is set). Without a connected body
// the body is locked to the world where it stands. The joint breaks (and the component is
// destroyed at the end of the frame) when holding needs more than `breakForce` newtons or
// `breakTorque` newton-metres; both are unlimited by default.
//
// Needs a Rigidbody on its object; until that body is simulated the joint waits.
// Content fields: "connectedBody" (reference to a Rigidbody), "breakForce", "breakTorque".

#include <limits>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/physics/world/physics_types.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

class PhysicsSystem;
class Rigidbody;

class FixedJoint final : public Component {
 public:
  FixedJoint() = default;
  ~FixedJoint() override;

  Rigidbody* connectedBody() const { return connectedBody_.Get(); }
  /// Reconnects at once, capturing the current relative pose (null: lock to the world).
  void SetConnectedBody(Rigidbody* body);
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float newtons);
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float newtonMetres);
  bool isBroken() const { return broken_; }

  static void Reflect(platform::TypeBuilder<FixedJoint>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  void Connect();
  void Disconnect();
  /// Creates the world joint when it is missing and both bodies are simulated.
  void EnsureCreated(PhysicsSystem& system);
  void Broke(PhysicsSystem& system);
  void Detach();

  Handle<Rigidbody> connectedBody_;
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool broken_ = false;

  PhysicsSystem* system_ = nullptr;
  JointHandle handle_;
  std::size_t slot_ = 0;
};

}  // namespace velmora::engine
