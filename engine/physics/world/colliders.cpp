/*
 * Routes collider changes between two homes: a separate collision object in the Bullet world, or
 * the shape of the body the collider is attached to. A collider's pose is relative to its body
 * while one is set and in world space otherwise, so code that changes the link converts the pose
 * as well. Public calls resolve the handle first and give up with a neutral value when it yields
 * no record. Changes of shape, trigger flag or body note the world pose, unlink, alter the record,
 * then link again, so the collider stays in place.
 */
#include "engine/physics/world/physics_world.h"

// Colliders: their Bullet objects (own or inside a body's shape), attachment and changes.

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/physics/world/internal/world_records.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

using namespace detail;

// Can be called again after a change: an existing object is taken out of the world, given its new
// state and put back, and one no longer wanted is destroyed.
void PhysicsWorld::Impl::EnsureOwnObject(ColliderRec& c) {
  if (!WantsOwnObject(c)) {
    if (c.object) {
      world->removeCollisionObject(c.object.get());
      c.object.reset();
    }
    return;
  }
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    // The index of the record, found by pointer arithmetic, so `c` must be an element of
    // `colliders` and not a copy.
    c.object->setUserIndex(static_cast<int>(&c - colliders.data()));
    c.object->setUserIndex2(kKindCollider);
  } else {
    world->removeCollisionObject(c.object.get());
  }
  // The object only borrows this shape from `c.built`, so it has to go before `built` is replaced
  // or cleared.
  c.object->setCollisionShape(c.built.shape.get());
  int flags = 0;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // Static colliders rest (their pairs with resting bodies cost nothing); triggers on bodies are
  // kinematic so that the island manager leaves their activation alone.
  flags |=
      c.body.IsSet() ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  c.object->setCollisionFlags(flags);
  ApplyMaterial(*c.object, c.material);
  // Set before the object is added, because Bullet computes its first bounding box from the shape
  // and transform at that moment.
  c.object->setWorldTransform(ColliderObjectTransform(c));
  world->addCollisionObject(c.object.get());
  c.object->forceActivationState(c.body.IsSet() ? ACTIVE_TAG : ISLAND_SLEEPING);
}

// Cheaper than EnsureOwnObject when only the pose changed: the object stays in the world and just
// its bounding box is refreshed. Does nothing for a collider without an own object.
void PhysicsWorld::Impl::SyncOwnObject(ColliderRec& c) {
  if (!c.object) return;
  c.object->setWorldTransform(ColliderObjectTransform(c));
  world->updateSingleAabb(c.object.get());
}

ColliderHandle PhysicsWorld::Impl::CreateCollider(const ColliderDef& def) {
  const ColliderHandle h = AllocateSlot<ColliderRec, ColliderHandle>(colliders, freeColliders);
  ColliderRec& c = colliders[h.index];
  c.def = def.shape;
  c.scale = def.scale;
  c.built = BuildShape(def.shape, def.scale);
  c.trigger = def.isTrigger;
  // Out-of-range layers are pulled to the nearest end: -1 becomes 0 and 40 becomes 31.
  c.layer = std::clamp(def.layer, 0, 31);
  c.material = def.material;
  c.userData = def.userData;
  c.pose = Pose{def.position, glm::normalize(def.rotation)};
  if (def.body.IsSet()) {
    if (BodyRec* b = Find(def.body)) {
      c.body = def.body;
      // The definition gives a world pose even with a body. With unrotated frames, a body at
      // (10,0,0) and a collider at (12,0,0) store (2,0,0).
      c.pose = Relative(BodyPose(*b), c.pose);
      LinkToBody(c, *b);
      return h;
    }
    VELMORA_ASSERT(false, "CreateCollider: stale body handle");
  }
  EnsureOwnObject(c);
  return h;
}

// Expects `c.body` and the body-relative pose to be set already, since EnsureOwnObject reads the
// body link for its flags. Only solids cost a rebuild of the body.
void PhysicsWorld::Impl::LinkToBody(ColliderRec& c, BodyRec& b) {
  const ColliderHandle h = HandleOf(c);
  if (c.trigger) {
    b.triggers.push_back(h);
    EnsureOwnObject(c);
  } else {
    EnsureOwnObject(c);  // drops a former own object
    b.solids.push_back(h);
    RebuildBody(b);
  }
}

// Leaves the collider with its world pose and no body, but does not touch its own object; callers
// follow up with Reattach or destruction. If the body no longer resolves, only the link is
// cleared.
void PhysicsWorld::Impl::UnlinkFromBody(ColliderRec& c) {
  BodyRec* b = Find(c.body);
  const ColliderHandle h = HandleOf(c);
  if (b) {
    const Pose world = Compose(BodyPose(*b), c.pose);
    auto drop = [h](std::vector<ColliderHandle>& v) {
      v.erase(std::remove(v.begin(), v.end(), h), v.end());
    };
    // Must be looked up before the lists are purged, as it decides whether the body needs a
    // rebuild.
    const bool wasSolid = std::find(b->solids.begin(), b->solids.end(), h) != b->solids.end();
    drop(b->solids);
    drop(b->triggers);
    c.pose = world;
    c.body = {};
    if (wasSolid) RebuildBody(*b);
  } else {
    c.body = {};
  }
}

void PhysicsWorld::Impl::DestroyCollider(ColliderHandle h) {
  ColliderRec* c = Find(h);
  VELMORA_ASSERT(c, "DestroyCollider: stale collider handle");
  if (!c) return;
  // Comes first so that a solid's body is rebuilt without this shape before the shape is released
  // below.
  if (c->body.IsSet()) UnlinkFromBody(*c);
  if (c->object) world->removeCollisionObject(c->object.get());
  c->object.reset();
  c->built = BuiltShape{};
  c->alive = false;
  freeColliders.push_back(h.index);
  // Drops pairs naming this collider on either side, so none outlives the freed slot.
  std::erase_if(touching, [h](const auto& p) { return p.first == h || p.second == h; });
}

// Re-homes a collider after a change of its shape, trigger flag or body.
void PhysicsWorld::Impl::Reattach(ColliderRec& c, BodyHandle target) {
  // Taken before unlinking, which changes both pose and body. Moving from a body at (10,0,0) to
  // one at (5,0,0), unrotated, turns a local (2,0,0) into world (12,0,0) and then local (7,0,0).
  const Pose world = ColliderWorldPose(c);
  if (c.body.IsSet()) UnlinkFromBody(c);
  c.pose = world;
  if (BodyRec* b = Find(target)) {
    c.body = target;
    c.pose = Relative(BodyPose(*b), world);
    LinkToBody(c, *b);
  } else {
    c.body = {};
    EnsureOwnObject(c);
  }
}

// Runs GJK between a sphere of radius zero at the point and the convex shape. The collider is
// passed as the second shape because Bullet reports the contact point on that one.
glm::vec3 PhysicsWorld::Impl::ClosestPoint(const ColliderRec& c, glm::vec3 point) const {
  const auto* convex = static_cast<const btConvexShape*>(c.built.shape.get());
  btSphereShape probe(0.0f);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&probe, convex, &simplex, &epa);
  btDiscreteCollisionDetectorInterface::ClosestPointInput input;
  input.m_transformA.setIdentity();
  input.m_transformA.setOrigin(ToBt(point));
  input.m_transformB = ColliderObjectTransform(c);
  btPointCollector result;
  gjk.getClosestPoints(input, result, nullptr);
  // A point inside or on the surface is its own answer. For a box of half extent 1 at the origin,
  // (3,0,0) gives about (1,0,0), while (0.5,0,0) comes back unchanged.
  if (!result.m_hasResult || result.m_distance <= 0.0f) return point;
  return ToGlm(result.m_pointInWorld);
}

// ------------------------------------------------------------------------------------------------
// Public calls

ColliderHandle PhysicsWorld::CreateCollider(const ColliderDef& def) {
  return impl_->CreateCollider(def);
}
void PhysicsWorld::DestroyCollider(ColliderHandle h) {
  impl_->DestroyCollider(h);
}
bool PhysicsWorld::IsValid(ColliderHandle h) const {
  return impl_->Find(h) != nullptr;
}

void PhysicsWorld::SetColliderPose(ColliderHandle h, glm::vec3 position, glm::quat rotation) {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return;
  const Pose world{position, glm::normalize(rotation)};
  if (c->body.IsSet()) {
    BodyRec* b = impl_->Find(c->body);
    if (!b) return;
    c->pose = Relative(impl_->BodyPose(*b), world);
    // A trigger has its own object to move, whereas a solid's pose is part of the body's shape,
    // which must be rebuilt.
    if (c->trigger)
      impl_->SyncOwnObject(*c);
    else
      impl_->RebuildBody(*b);
  } else {
    c->pose = world;
    impl_->SyncOwnObject(*c);
  }
}
void PhysicsWorld::SetColliderShape(ColliderHandle h, const ShapeDef& shape, glm::vec3 scale) {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return;
  // Saved because unlinking clears it, and Reattach needs it at the end.
  const BodyHandle body = c->body;
  const Pose world = impl_->ColliderWorldPose(*c);
  if (body.IsSet()) impl_->UnlinkFromBody(*c);
  // The object points at the old shape, so it is removed before BuildShape's result replaces that
  // shape.
  if (c->object) impl_->world->removeCollisionObject(c->object.get());
  c->object.reset();
  c->def = shape;
  c->scale = scale;
  c->built = BuildShape(shape, scale);
  c->pose = world;
  impl_->Reattach(*c, body);
}
void PhysicsWorld::AttachCollider(ColliderHandle h, BodyHandle body) {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return;
  // Skips a needless rebuild. An unset handle detaches the collider where it stands.
  if (c->body == body) return;
  impl_->Reattach(*c, body);
}
void PhysicsWorld::SetColliderTrigger(ColliderHandle h, bool isTrigger) {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return;
  if (c->trigger == isTrigger) return;
  const BodyHandle body = c->body;
  if (body.IsSet()) impl_->UnlinkFromBody(*c);
  // Set before Reattach, which picks the body's trigger or solid list by this flag.
  c->trigger = isTrigger;
  impl_->Reattach(*c, body);
}
void PhysicsWorld::SetColliderLayer(ColliderHandle h, int layer) {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return;
  c->layer = std::clamp(layer, 0, 31);
  if (c->object) impl_->Refilter(c->object.get());
  if (BodyRec* b = impl_->Find(c->body)) impl_->Refilter(b->rb.get());
}
void PhysicsWorld::SetColliderMaterial(ColliderHandle h, const PhysicMaterialProperties& material) {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return;
  c->material = material;
  if (c->object) ApplyMaterial(*c->object, material);
  // A rigid body has a single material, and here its first solid supplies it. Changing a later
  // solid only stores the value in its record.
  if (BodyRec* b = impl_->Find(c->body))
    if (!b->solids.empty() && b->solids.front() == h) ApplyMaterial(*b->rb, material);
}
BodyHandle PhysicsWorld::ColliderBody(ColliderHandle h) const {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return BodyHandle{};
  return c->body;
}
bool PhysicsWorld::IsTrigger(ColliderHandle h) const {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return false;
  return c->trigger;
}
int PhysicsWorld::ColliderLayer(ColliderHandle h) const {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return 0;
  return c->layer;
}
uint64_t PhysicsWorld::ColliderUserData(ColliderHandle h) const {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return 0u;
  return c->userData;
}
glm::vec3 PhysicsWorld::ColliderPosition(ColliderHandle h) const {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return glm::vec3(0.0f);
  return impl_->ColliderWorldPose(*c).position;
}
glm::quat PhysicsWorld::ColliderRotation(ColliderHandle h) const {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return glm::quat(1, 0, 0, 0);
  return impl_->ColliderWorldPose(*c).rotation;
}
int PhysicsWorld::HullVertexCount(ColliderHandle h) const {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return 0;
  if (c->def.type != ShapeType::ConvexHull) return 0;
  const auto* hull = dynamic_cast<const btConvexHullShape*>(c->built.shape.get());
  // Counts the points of the built Bullet hull, not those in the definition.
  return hull ? hull->getNumPoints() : 0;
}
glm::vec3 PhysicsWorld::ClosestPoint(ColliderHandle h, glm::vec3 point) const {
  ColliderRec* c = impl_->Checked(h);
  if (!c) return point;
  return impl_->ClosestPoint(*c, point);
}

}  // namespace velmora::engine
