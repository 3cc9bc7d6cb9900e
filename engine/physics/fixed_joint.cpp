/*
 * Keeps one joint in the physics world in step with the component. Enabling registers with the
 * physics system and tries to connect; while a body is not yet simulated, the system retries
 * through EnsureCreated before each step. Once broken_ is set, every later connect is refused.
 */
#include "engine/physics/fixed_joint.h"

#include "engine/game_object.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

FixedJoint::~FixedJoint() {
  if (system_) {
    Disconnect();
    system_->Remove(*this);
  }
}

void FixedJoint::OnEnable() {
  system_ = &PhysicsSystem::Of(gameObject().runtime());
  system_->Add(*this);
  Connect();
}

void FixedJoint::OnDisable() {
  if (!system_) return;
  Disconnect();
  system_->Remove(*this);
  system_ = nullptr;
}

void FixedJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  // While disabled only the reference is stored; the next OnEnable connects with it.
  if (!system_ || broken_) return;
  Disconnect();
  Connect();
}

void FixedJoint::SetBreakForce(float newtons) {
  breakForce_ = newtons;
  // The world receives the limits only when a joint is created, so a live joint is rebuilt, which
  // also captures the relative pose again.
  if (system_ && !broken_) {
    Disconnect();
    Connect();
  }
}

void FixedJoint::SetBreakTorque(float newtonMetres) {
  breakTorque_ = newtonMetres;
  if (system_ && !broken_) {
    Disconnect();
    Connect();
  }
}

void FixedJoint::Connect() {
  if (!system_ || broken_) return;
  Rigidbody* own = GetComponent<Rigidbody>();
  if (!own || !own->Live()) return;  // waits for the body (EnsureCreated)
  Rigidbody* other = connectedBody_.Get();
  if (other && !other->Live()) return;
  // The relative pose is taken from where the game has put the two objects now.
  system_->SyncBody(*own);
  if (other) system_->SyncBody(*other);
  handle_ = system_->world().CreateFixedJoint(own->handle_, other ? other->handle_ : BodyHandle{},
                                              breakForce_, breakTorque_);
}

void FixedJoint::Disconnect() {
  // The validity check lets this run with no joint made or twice in a row.
  if (system_ && system_->world().IsValid(handle_)) system_->world().DestroyJoint(handle_);
  handle_ = {};
}

void FixedJoint::EnsureCreated(PhysicsSystem& system) {
  if (broken_ || system.world().IsValid(handle_)) return;
  (void)system;
  Connect();
}

void FixedJoint::Broke(PhysicsSystem& system) {
  // Destruction is deferred, so the flag keeps EnsureCreated from rebuilding the joint in the
  // meantime.
  broken_ = true;
  system.world().DestroyJoint(handle_);
  handle_ = {};
  Object::Destroy(*this);
}

// Run by the system's destructor: with system_ null, a later OnDisable or destructor no longer
// reaches into it.
void FixedJoint::Detach() {
  system_ = nullptr;
  handle_ = {};
}

void FixedJoint::Reflect(platform::TypeBuilder<FixedJoint>& t) {
  t.Base<Component>()
      .Field("connectedBody", &FixedJoint::connectedBody_)
      .Field("breakForce", &FixedJoint::breakForce_)
      .Field("breakTorque", &FixedJoint::breakTorque_);
}

}  // namespace velmora::engine
