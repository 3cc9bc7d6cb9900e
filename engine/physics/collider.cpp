#include "engine/physics/collider.h"

#include <cmath>
#include <cstdint>

#include "engine/game_object.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

namespace {

PhysicMaterialProperties PropertiesOf(const PhysicMaterial* m) {
  return m ? m->properties() : PhysicMaterialProperties{};
}

// Pose of `t` relative to `ancestor`'s object, from local values only (exact while they do not
// change, unlike a difference of world poses that moves with the body).
void RelativePose(const Transform& t, const Transform& ancestor, Vector3& position,
                  Quaternion& rotation) {
  position = Vector3(0.0f);
  rotation = Quaternion(1, 0, 0, 0);
  for (const Transform* x = &t; x && x != &ancestor; x = x->parent()) {
    position = x->localPosition() + x->localRotation() * (x->localScale() * position);
    rotation = x->localRotation() * rotation;
  }
}

}  // namespace

Collider::~Collider() {
  if (system_ && handle_.IsSet()) DestroyInWorld(*system_);
}

void Collider::SetIsTrigger(bool isTrigger) {
  isTrigger_ = isTrigger;
  if (system_ && handle_.IsSet()) system_->world().SetColliderTrigger(handle_, isTrigger);
}

void Collider::SetSharedMaterial(PhysicMaterial* material) {
  sharedMaterial_ = material;
  RefreshMaterial();
}

void Collider::RefreshMaterial() {
  if (system_ && handle_.IsSet())
    system_->world().SetColliderMaterial(handle_, PropertiesOf(sharedMaterial_));
}

Rigidbody* Collider::attachedRigidbody() const {
  return handle_.IsSet() ? body_ : nullptr;
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
  if (!system_ || !handle_.IsSet()) return position;
  return system_->world().ClosestPoint(handle_, position);
}

void Collider::ShapeChanged() {
  if (system_ && handle_.IsSet()) {
    system_->world().SetColliderShape(handle_, Shape(), transform().lossyScale());
    syncedScale_ = transform().lossyScale();
    syncedStamp_ = 0;
  }
}

ColliderDef Collider::MakeDef() const {
  const Transform& t = transform();
  ColliderDef def;
  def.shape = Shape();
  def.scale = t.lossyScale();
  def.position = t.position();
  def.rotation = t.rotation();
  def.isTrigger = isTrigger_;
  def.layer = gameObject().layer();
  def.material = PropertiesOf(sharedMaterial_);
  def.userData = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(this));
  return def;
}

void Collider::RememberPose() {
  const Transform& t = transform();
  if (body_)
    RelativePose(t, body_->transform(), syncedPosition_, syncedRotation_);
  else {
    syncedPosition_ = t.position();
    syncedRotation_ = t.rotation();
  }
  syncedScale_ = t.lossyScale();
  syncedLayer_ = gameObject().layer();
  syncedStamp_ = 0;
}

void Collider::OnEnable() {
  PhysicsSystem& system = PhysicsSystem::Of(gameObject().runtime());
  system_ = &system;
  CreateInWorld(system);
  system.Add(*this);
}

void Collider::OnDisable() {
  if (system_) system_->Release(*this);
}

void Collider::CreateInWorld(PhysicsSystem& system) {
  // Made on its body at once: made alone and then moved onto it, it would enter the world, leave
  // it and make the body leave and enter again, each a walk over every pair in the world.
  ColliderDef def = MakeDef();
  body_ = PhysicsSystem::BodyFor(*this);
  if (body_) def.body = body_->handle();
  handle_ = system.world().CreateCollider(def);
  RememberPose();
}

void Collider::DestroyInWorld(PhysicsSystem& system) {
  system.world().DestroyCollider(handle_);
  handle_ = {};
  body_ = nullptr;
}

void Collider::SyncToWorld(PhysicsSystem& system) {
  if (!handle_.IsSet()) return;
  const Transform& t = transform();
  PhysicsWorld& world = system.world();
  if (gameObject().layer() != syncedLayer_) {
    syncedLayer_ = gameObject().layer();
    world.SetColliderLayer(handle_, syncedLayer_);
  }
  // Neither scale nor pose can have changed while the stamp stayed (the body's own pose is the
  // body's to sync).
  const std::uint64_t stamp = t.poseStamp();
  if (stamp == syncedStamp_) return;
  syncedStamp_ = stamp;
  const Vector3 scale = t.lossyScale();
  if (scale != syncedScale_) {
    syncedScale_ = scale;
    world.SetColliderShape(handle_, Shape(), scale);
  }
  if (body_) {
    // On the body's own object the collider moves with the body; a child may have been moved.
    if (&body_->transform() == &t) return;
    Vector3 p;
    Quaternion q;
    RelativePose(t, body_->transform(), p, q);
    if (p == syncedPosition_ && q == syncedRotation_) return;
    syncedPosition_ = p;
    syncedRotation_ = q;
    world.SetColliderPose(handle_, t.position(), t.rotation());
    return;
  }
  const Vector3 p = t.position();
  const Quaternion q = t.rotation();
  if (p == syncedPosition_ && q == syncedRotation_) return;
  syncedPosition_ = p;
  syncedRotation_ = q;
  world.SetColliderPose(handle_, p, q);
}

void Collider::Reflect(platform::TypeBuilder<Collider>& t) {
  t.Base<Behaviour>()
      .Field("isTrigger", &Collider::isTrigger_)
      .Field("sharedMaterial", &Collider::sharedMaterial_);
}

}  // namespace velmora::engine
