/*
 * Answers ray, sweep and overlap queries by running a shape or segment through Bullet and turning
 * its raw reports into collider handles and hits. Rays go through Impl::Ray, sphere casts and
 * capsule sweeps share Sweep, and sphere overlaps and capsule penetrations share Overlaps. Each
 * path has a collector that Bullet calls back: it resolves the reported object and child index to
 * a collider with ColliderOf, then lets QueryAccepts decide. That decision waits for the narrow
 * result because one Bullet object can carry several colliders that differ in layer or trigger
 * flag.
 */
#include "engine/physics/world/physics_world.h"

// Queries: rays, sphere casts and overlaps, and the capsule sweeps of the character controller.

#include <algorithm>

#include "engine/physics/world/internal/world_records.h"

namespace velmora::engine {

using namespace detail;

// Filters by collider, not by Bullet object. A handle that no longer resolves is refused, and the
// shift relies on the layer being within 0..31.
bool PhysicsWorld::Impl::QueryAccepts(ColliderHandle h, uint32_t mask, bool triggers,
                                      BodyHandle ignoreBody) const {
  const ColliderRec* c = Find(h);
  if (!c) return false;
  if (c->trigger && !triggers) return false;
  // Static colliders have an unset body, so without the IsSet test an unset `ignoreBody` would
  // match all of them and hide the static scene.
  if (ignoreBody.IsSet() && c->body == ignoreBody) return false;
  return (mask & (1u << c->layer)) != 0;
}

WorldHit PhysicsWorld::Impl::MakeHit(ColliderHandle h, glm::vec3 point, glm::vec3 normal,
                                     float distance) const {
  WorldHit hit;
  hit.collider = h;
  const ColliderRec* c = Find(h);
  hit.body = c ? c->body : BodyHandle{};
  hit.point = point;
  const float len = glm::length(normal);
  // A zero normal is passed on as it is, since dividing by its length would give NaN.
  hit.normal = len > 0.0f ? normal / len : normal;
  hit.distance = distance;
  return hit;
}

namespace {

// Collects every accepted hit along a ray.
struct RayCollector : btCollisionWorld::RayResultCallback {
  const PhysicsWorld::Impl* impl;
  uint32_t mask;
  bool triggers;
  // When false, each accepted hit shortens the ray, so Bullet can skip whatever lies farther away.
  bool all;
  struct Found {
    ColliderHandle collider;
    // Share of the tested segment, 0 at the origin and 1 at its end; Ray turns it back into
    // metres.
    float fraction;
    btVector3 normal;
  };
  std::vector<Found> found;

  RayCollector(const PhysicsWorld::Impl* i, uint32_t m, bool t, bool a)
      : impl(i), mask(m), triggers(t), all(a) {}

  // Replaces Bullet's own group and mask test, so the filter bits of a proxy play no part in
  // queries. Only the object's kind is checked here.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex2() == kKindBody || o->getUserIndex2() == kKindCollider;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet passes the child index in m_triangleIndex; -1 means that no part
    // was named.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderHandle h = impl->ColliderOf(r.m_collisionObject, child);
    // The return value becomes Bullet's new clipping fraction. Returning the current one makes a
    // refused collider transparent: it neither counts as a hit nor shortens the ray.
    if (!h.IsSet() || !impl->QueryAccepts(h, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    found.push_back(Found{h, r.m_hitFraction, normal});
    m_collisionObject = r.m_collisionObject;
    // With `all` set the fraction keeps its initial 1, so the ray is tested over its full length
    // and hits behind the first are still reported.
    if (!all) m_closestHitFraction = r.m_hitFraction;
    return all ? m_closestHitFraction : r.m_hitFraction;
  }
};

}  // namespace

// Gathers hits in the order Bullet finds them, sorts them by fraction and converts them to world
// units. With `all` false the result holds at most one hit, the nearest.
std::vector<WorldHit> PhysicsWorld::Impl::Ray(glm::vec3 origin, glm::vec3 direction,
                                              float maxDistance, uint32_t mask,
                                              QueryTriggerInteraction q, bool all) const {
  std::vector<WorldHit> hits;
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(len > 0.0f) || !(maxDistance > 0.0f)) return hits;
  const glm::vec3 dir = direction / len;
  // Bullet needs a finite segment; "infinite" rays are cut at 10 km.
  const float distance = std::min(maxDistance, 1e4f);
  const glm::vec3 to = origin + dir * distance;
  RayCollector collector(this, mask, TriggersHit(q), all);
  world->rayTest(ToBt(origin), ToBt(to), collector);
  std::sort(collector.found.begin(), collector.found.end(),
            [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
  for (const auto& f : collector.found) {
    // Fractions refer to the capped distance: with a `maxDistance` of 50 a fraction of 0.25 gives
    // 12.5 m, with an infinite one 0.002 gives 20 m.
    hits.push_back(MakeHit(f.collider, origin + dir * (distance * f.fraction), ToGlm(f.normal),
                           distance * f.fraction));
    if (!all) break;
  }
  if (all) {
    // One hit per collider (a compound can report a collider twice).
    std::vector<WorldHit> unique;
    // The hits are already sorted, so the entry kept for a collider is its nearest one.
    for (const WorldHit& h : hits)
      if (std::none_of(unique.begin(), unique.end(),
                       [&](const WorldHit& u) { return u.collider == h.collider; }))
        unique.push_back(h);
    hits = std::move(unique);
  }
  return hits;
}

namespace {

// Keeps only the closest accepted hit of a moving convex shape. `bestCollider` stays unset when
// nothing was accepted, which is how Sweep recognises a miss.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld::Impl* impl;
  uint32_t mask;
  bool triggers;
  BodyHandle ignoreBody;
  btVector3 motion;
  // Set for capsule sweeps, clear for sphere casts, which take a hit whatever its normal.
  bool requireOpposing;
  ColliderHandle bestCollider;
  btVector3 bestNormal{0, 0, 0};
  btVector3 bestPoint{0, 0, 0};

  SweepCollector(const PhysicsWorld::Impl* i, uint32_t m, bool t, BodyHandle ignore, btVector3 mo,
                 bool opposing)
      : impl(i), mask(m), triggers(t), ignoreBody(ignore), motion(mo), requireOpposing(opposing) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex2() == kKindBody || o->getUserIndex2() == kKindCollider;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderHandle h = impl->ColliderOf(r.m_hitCollisionObject, child);
    if (!h.IsSet() || !impl->QueryAccepts(h, mask, triggers, ignoreBody))
      return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The limit scales with the motion's length, so it is a bound on the angle and not on speed.
    // For a motion of (2, 0, 0), a floor normal (0, 1, 0) gives 0, which is above -2e-6, and is
    // skipped; a wall normal (-1, 0, 0) gives -2 and is kept. This must come before the fraction
    // is lowered, or a skipped floor would hide the wall behind it.
    if (requireOpposing && normal.dot(motion) >= -1e-6f * motion.length())
      return m_closestHitFraction;
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    bestCollider = h;
    bestNormal = normal;
    bestPoint = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

// Moves the shape from `from` to `from + motion` with a fixed rotation. A zero or NaN motion
// reports no hit, even if the shape already overlaps something.
std::optional<WorldHit> Sweep(const PhysicsWorld::Impl& impl, const btConvexShape& shape,
                              glm::vec3 from, glm::quat rotation, glm::vec3 motion, uint32_t mask,
                              bool triggers, BodyHandle ignore, bool opposing) {
  const float length = glm::length(motion);
  if (!(length > 0.0f)) return std::nullopt;
  SweepCollector collector(&impl, mask, triggers, ignore, ToBt(motion), opposing);
  const btTransform start = MakeTransform(from, rotation);
  const btTransform end = MakeTransform(from + motion, rotation);
  impl.world->convexSweepTest(&shape, start, end, collector, 0.0f);
  if (!collector.bestCollider.IsSet()) return std::nullopt;
  // The fraction is of the whole motion: 0.4 of a 3 m motion is 1.2 m of free travel.
  return impl.MakeHit(collector.bestCollider, ToGlm(collector.bestPoint),
                      ToGlm(collector.bestNormal), length * collector.m_closestHitFraction);
}

// Reduces Bullet's contact points to one entry per collider, holding its deepest point. Bullet
// ignores what addSingleResult returns here, so the zeros have no meaning.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl* impl;
  const btCollisionObject* probe;
  uint32_t mask;
  bool triggers;
  BodyHandle ignoreBody;
  float tolerance;
  std::vector<PhysicsWorld::Penetration> found;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex2() == kKindBody || o->getUserIndex2() == kKindCollider;
  }
  btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // The probe can arrive on either side of the pair; the other object, its child index and the
    // sign of the normal all depend on which.
    const bool probeIsFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other =
        probeIsFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    const int child = probeIsFirst ? index1 : index0;
    // Bullet also reports points at a small positive distance; only real overlaps count.
    if (p.getDistance() > -tolerance) return 0;
    const ColliderHandle h = impl->ColliderOf(other, child);
    if (!h.IsSet() || !impl->QueryAccepts(h, mask, triggers, ignoreBody)) return 0;
    // m_normalWorldOnB points from object 1 towards object 0.
    const glm::vec3 n = ToGlm(p.m_normalWorldOnB);
    // The normal points towards object 0, so it leads the probe out only when the probe is object
    // 0; otherwise it is reversed.
    const glm::vec3 out = probeIsFirst ? n : -n;
    for (auto& f : found) {
      if (f.collider == h) {
        // Depth and normal change together, so they describe the same point: distances of -0.01
        // and then -0.04 leave a depth of 0.04 with the second normal.
        if (-p.getDistance() > f.depth) {
          f.depth = -p.getDistance();
          f.normal = out;
        }
        return 0;
      }
    }
    found.push_back(PhysicsWorld::Penetration{h, out, -p.getDistance()});
    return 0;
  }
};

std::vector<PhysicsWorld::Penetration> Overlaps(const PhysicsWorld::Impl& impl,
                                                btCollisionShape& shape, const btTransform& pose,
                                                uint32_t mask, bool triggers, BodyHandle ignore,
                                                float tolerance) {
  // The probe lives only for this call and is never added to the world, so a const query can use
  // it.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  probe.setUserIndex2(kKindQuery);
  OverlapCollector collector;
  collector.impl = &impl;
  collector.probe = &probe;
  collector.mask = mask;
  collector.triggers = triggers;
  collector.ignoreBody = ignore;
  collector.tolerance = tolerance;
  impl.world->contactTest(&probe, collector);
  // A member of a local is not moved implicitly on return; without the move the vector would be
  // copied.
  return std::move(collector.found);
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Public calls

std::optional<WorldHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                              float maxDistance, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) const {
  std::vector<WorldHit> hits =
      impl_->Ray(origin, direction, maxDistance, layerMask, triggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}
std::vector<WorldHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                               float maxDistance, uint32_t layerMask,
                                               QueryTriggerInteraction triggers) const {
  return impl_->Ray(origin, direction, maxDistance, layerMask, triggers, true);
}
std::optional<WorldHit> PhysicsWorld::SphereCast(glm::vec3 origin, float radius,
                                                 glm::vec3 direction, float maxDistance,
                                                 uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) const {
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(radius > 0.0f)) return std::nullopt;
  btSphereShape sphere(radius);
  // The cap also keeps the motion finite: an infinite distance times a zero component of the
  // direction would be NaN.
  return Sweep(*impl_, sphere, origin, glm::quat(1, 0, 0, 0),
               direction / len * std::min(maxDistance, 1e4f), layerMask,
               impl_->TriggersHit(triggers), {}, false);
}
std::vector<ColliderHandle> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius,
                                                        uint32_t layerMask,
                                                        QueryTriggerInteraction triggers) const {
  std::vector<ColliderHandle> out;
  if (!(radius >= 0.0f)) return out;
  // A radius of 0 is allowed and acts as a point test, with a tiny sphere standing in for the
  // point. Negative and NaN radii have already returned empty.
  btSphereShape sphere(std::max(radius, 1e-6f));
  btTransform pose;
  pose.setIdentity();
  pose.setOrigin(ToBt(center));
  for (const Penetration& p :
       Overlaps(*impl_, sphere, pose, layerMask, impl_->TriggersHit(triggers), {}, 0.0f))
    out.push_back(p.collider);
  return out;
}

std::optional<WorldHit> PhysicsWorld::CapsuleSweep(glm::vec3 from, glm::quat rotation, float radius,
                                                   float height, glm::vec3 motion,
                                                   uint32_t layerMask,
                                                   BodyHandle ignoreBody) const {
  // Bullet measures a capsule's height between the centres of its caps, while `height` is the full
  // length. Height 1.8 with radius 0.3 gives 1.2; height 0.5 with the same radius would give -0.1
  // and is clamped to 0, which leaves a sphere.
  btCapsuleShape capsule(radius, std::max(height - 2.0f * radius, 0.0f));
  return Sweep(*impl_, capsule, from, rotation, motion, layerMask, false, ignoreBody, true);
}
std::vector<PhysicsWorld::Penetration> PhysicsWorld::CapsulePenetrations(
    glm::vec3 center, glm::quat rotation, float radius, float height, uint32_t layerMask,
    BodyHandle ignoreBody, float tolerance) const {
  btCapsuleShape capsule(radius, std::max(height - 2.0f * radius, 0.0f));
  // Triggers are left out whatever the world's query setting is, because only solid colliders can
  // block the capsule.
  return Overlaps(*impl_, capsule, MakeTransform(center, rotation), layerMask, false, ignoreBody,
                  tolerance);
}

}  // namespace velmora::engine
