/*
 * Couples a component's stored settings to a body in the PhysicsWorld that exists only while the
 * component is enabled. OnEnable builds the body from the stored fields and the transform, and
 * OnDisable destroys it and hands its colliders on. Setters for settings update the field and,
 * when Live(), the world too, so a change made while inactive is used at the next enable.
 * Velocities, forces and moves have no field behind them and are dropped without a body.
 */
#include "engine/physics/rigidbody.h"

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

// Covers a component destroyed while still enabled. After OnDisable, system_ is null and Live() is
// false, so the body is not destroyed twice.
Rigidbody::~Rigidbody() {
  if (Live()) {
    system_->world().DestroyBody(handle_);
    system_->Remove(*this);
  }
}

void Rigidbody::OnEnable() {
  PhysicsSystem& system = PhysicsSystem::Of(gameObject().runtime());
  Transform& t = transform();
  BodyDef def;
  def.position = t.position();
  def.rotation = t.rotation();
  def.mass = mass_;
  def.drag = drag_;
  def.angularDrag = angularDrag_;
  def.maxAngularVelocity = maxAngularVelocity_;
  def.useGravity = useGravity_;
  def.isKinematic = isKinematic_;
  def.constraints = constraints_;
  system_ = &system;
  handle_ = system.world().CreateBody(def);
  // The pose the body starts with becomes the baseline for both comparisons, so creation itself
  // does not look like a teleport by the game.
  syncedPosition_ = bodyPosition_ = def.position;
  syncedRotation_ = bodyRotation_ = def.rotation;
  syncedStamp_ = 0;
  system.Add(*this);
  // Colliders of this object and its children join the nearest body, which may now be this one.
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>())
    if (c->isSimulated()) system.Rehome(*c);
}

// Colliders are collected before the body goes, found by their body_ pointer. The search passes
// true to include inactive children, which would otherwise keep a pointer to this component.
void Rigidbody::OnDisable() {
  if (!Live()) return;
  PhysicsSystem& system = *system_;
  std::vector<Collider*> attached;
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true))
    if (c->body_ == this) attached.push_back(c);
  // The world body is destroyed while handle_ is still set, and the component leaves the system's
  // list before system_ is cleared.
  system.world().DestroyBody(handle_);
  system.Remove(*this);
  handle_ = {};
  system_ = nullptr;
  // By now Live() is false, so Rehome can look past this component to a body on a parent, or make
  // the collider static.
  for (Collider* c : attached) {
    c->body_ = nullptr;
    system.Rehome(*c);
  }
}

// The field keeps the number as given, while the world raises its own copy to at least 1e-7.
void Rigidbody::SetMass(float mass) {
  mass_ = mass;
  if (Live()) system_->world().SetMass(handle_, mass);
}
void Rigidbody::SetDrag(float drag) {
  drag_ = drag;
  if (Live()) system_->world().SetDrag(handle_, drag);
}
void Rigidbody::SetAngularDrag(float angularDrag) {
  angularDrag_ = angularDrag;
  if (Live()) system_->world().SetAngularDrag(handle_, angularDrag);
}
void Rigidbody::SetUseGravity(bool useGravity) {
  useGravity_ = useGravity;
  if (Live()) system_->world().SetUseGravity(handle_, useGravity);
}
// Without a body the flag is just stored. Otherwise the body is placed at the transform before the
// switch, and the synced pose is set to match so the next sync sees no further move.
void Rigidbody::SetIsKinematic(bool isKinematic) {
  isKinematic_ = isKinematic;
  if (!Live()) return;
  // The game may have moved the transform this frame: start from there.
  Transform& t = transform();
  system_->world().SetBodyPose(handle_, t.position(), t.rotation());
  syncedPosition_ = t.position();
  syncedRotation_ = t.rotation();
  syncedStamp_ = 0;
  system_->world().SetKinematic(handle_, isKinematic);
}
void Rigidbody::SetConstraints(uint32_t constraints) {
  constraints_ = static_cast<RigidbodyConstraints>(constraints);
  if (Live()) system_->world().SetConstraints(handle_, constraints);
}
// Touches the three rotation bits and leaves the position bits alone: FreezePositionY with freeze
// on becomes FreezePositionY plus FreezeRotation.
void Rigidbody::SetFreezeRotation(bool freeze) {
  SetConstraints(freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation));
}
void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
  maxAngularVelocity_ = radiansPerSecond;
  if (Live()) system_->world().SetMaxAngularVelocity(handle_, radiansPerSecond);
}

// An inactive body reads as standing still.
Vector3 Rigidbody::velocity() const {
  return Live() ? system_->world().Velocity(handle_) : Vector3(0.0f);
}
void Rigidbody::SetVelocity(Vector3 velocity) {
  if (Live()) system_->world().SetVelocity(handle_, velocity);
}
Vector3 Rigidbody::angularVelocity() const {
  return Live() ? system_->world().AngularVelocity(handle_) : Vector3(0.0f);
}
void Rigidbody::SetAngularVelocity(Vector3 radiansPerSecond) {
  if (Live()) system_->world().SetAngularVelocity(handle_, radiansPerSecond);
}

// Falls back to the transform, so callers get a usable pose even while the component is disabled.
Vector3 Rigidbody::position() const {
  return Live() ? system_->world().BodyPosition(handle_) : transform().position();
}
Quaternion Rigidbody::rotation() const {
  return Live() ? system_->world().BodyRotation(handle_) : transform().rotation();
}
// Without a body there is no computed centre, so the object's own position stands in for it.
Vector3 Rigidbody::worldCenterOfMass() const {
  return Live() ? system_->world().WorldCenterOfMass(handle_) : transform().position();
}
void Rigidbody::MovePosition(Vector3 position) {
  if (Live()) system_->world().MoveBodyPosition(handle_, position);
}
void Rigidbody::MoveRotation(Quaternion rotation) {
  if (Live()) system_->world().MoveBodyRotation(handle_, rotation);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (Live()) system_->world().AddForce(handle_, force, mode);
}
// Turns the force from body axes to world axes here, as the world's AddForce takes world axes.
// With the body turned 90 degrees about Y, (0, 0, 1) becomes (1, 0, 0).
void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
  if (Live()) system_->world().AddForce(handle_, rotation() * force, mode);
}
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  if (Live()) system_->world().AddForceAtPosition(handle_, force, position, mode);
}
void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (Live()) system_->world().AddTorque(handle_, torque, mode);
}
// Passes the torque on unrotated, because the world call applies the body's rotation itself.
void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
  if (Live()) system_->world().AddRelativeTorque(handle_, torque, mode);
}
void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
  if (Live())
    system_->world().AddExplosionForce(handle_, explosionForce, explosionPosition, explosionRadius,
                                       upwardsModifier, mode);
}

// False without a body, so false does not prove that one is awake.
bool Rigidbody::IsSleeping() const {
  return Live() && system_->world().IsSleeping(handle_);
}
void Rigidbody::WakeUp() {
  if (Live()) system_->world().WakeUp(handle_);
}
void Rigidbody::Sleep() {
  if (Live()) system_->world().Sleep(handle_);
}

// These bind the fields themselves, not the setters: loaded values reach the world when OnEnable
// copies them into the BodyDef.
void Rigidbody::Reflect(platform::TypeBuilder<Rigidbody>& t) {
  t.Base<Component>()
      .Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("constraints", &Rigidbody::constraints_)
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_);
}

}  // namespace velmora::engine
