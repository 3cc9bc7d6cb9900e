#include "engine/physics/world/physics_world.h"

// Contacts: material combining, the pair filter and layer matrix, the near callback with its
// early outs, and the contact-begin diff.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/physics/world/internal/world_records.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

using namespace detail;

float CombineMaterialValue(float a, PhysicMaterialCombine modeA, float b,
                           PhysicMaterialCombine modeB) {
  auto priority = [](PhysicMaterialCombine m) {
    switch (m) {
      case PhysicMaterialCombine::Average:
        return 0;
      case PhysicMaterialCombine::Minimum:
        return 1;
      case PhysicMaterialCombine::Multiply:
        return 2;
      case PhysicMaterialCombine::Maximum:
        return 3;
    }
    return 0;
  };
  const PhysicMaterialCombine mode = priority(modeA) >= priority(modeB) ? modeA : modeB;
  switch (mode) {
    case PhysicMaterialCombine::Average:
      return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

namespace detail {

namespace {

// Material combine modes travel in the third user index: friction mode in bits 0..3, bounce
// in 4..7.
int EncodeCombine(const PhysicMaterialProperties& m) {
  return static_cast<int>(m.frictionCombine) | (static_cast<int>(m.bounceCombine) << 4);
}
PhysicMaterialCombine FrictionMode(const btCollisionObject* o) {
  return static_cast<PhysicMaterialCombine>(o->getUserIndex3() & 0xF);
}
PhysicMaterialCombine BounceMode(const btCollisionObject* o) {
  return static_cast<PhysicMaterialCombine>((o->getUserIndex3() >> 4) & 0xF);
}

}  // namespace

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return CombineMaterialValue(a->getFriction(), FrictionMode(a), b->getFriction(), FrictionMode(b));
}
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return CombineMaterialValue(a->getRestitution(), BounceMode(a), b->getRestitution(),
                              BounceMode(b));
}

void ApplyMaterial(btCollisionObject& object, const PhysicMaterialProperties& m) {
  object.setFriction(std::max(m.dynamicFriction, 0.0f));
  object.setRestitution(std::clamp(m.bounciness, 0.0f, 1.0f));
  object.setUserIndex3(EncodeCombine(m));
}

}  // namespace detail

// ------------------------------------------------------------------------------------------------
// Pair filter

PhysicsWorld::Impl::ObjectInfo PhysicsWorld::Impl::Classify(const btCollisionObject* o) const {
  ObjectInfo info;
  if (o->getUserIndex2() == kKindBody) {
    const BodyRec& b = bodies[static_cast<size_t>(o->getUserIndex())];
    info.body = &b;
    info.dynamic = !b.kinematic;
    info.layer = b.solids.empty() ? 0 : colliders[b.solids.front().index].layer;
  } else if (o->getUserIndex2() == kKindCollider) {
    const ColliderRec& c = colliders[static_cast<size_t>(o->getUserIndex())];
    info.body = c.body.IsSet() ? Find(c.body) : nullptr;
    info.dynamic = info.body && !info.body->kinematic && !c.trigger;
    info.trigger = c.trigger;
    info.layer = c.layer;
  }
  return info;
}

bool PhysicsWorld::Impl::NeedsPair(const btCollisionObject* a, const btCollisionObject* b) const {
  if (a->getUserIndex2() == kKindQuery || b->getUserIndex2() == kKindQuery) return true;
  const ObjectInfo ia = Classify(a);
  const ObjectInfo ib = Classify(b);
  if (ia.body && ia.body == ib.body) return false;
  if ((layerMasks[ia.layer & 31] & (1u << (ib.layer & 31))) == 0) return false;
  if (ia.trigger || ib.trigger) return ia.body != nullptr || ib.body != nullptr;
  return (ia.body && !ia.body->kinematic) || (ib.body && !ib.body->kinematic);
}

PhysicsWorld::Impl::Bounds PhysicsWorld::Impl::BoundsOf(const btCollisionObject* o) const {
  if (o->getUserIndex2() == kKindBody) {
    const BodyRec& b = bodies[static_cast<size_t>(o->getUserIndex())];
    return Bounds{b.radius, b.boxCentre, b.boxHalf};
  }
  if (o->getUserIndex2() == kKindCollider) {
    const BuiltShape& s = colliders[static_cast<size_t>(o->getUserIndex())].built;
    return Bounds{s.radius, s.boxCentre, s.boxHalf};
  }
  return {};
}

namespace {

// Separating-axis test of two oriented boxes (15 axes), each grown by `pad`.
bool BoxesApart(const btTransform& ta, const PhysicsWorld::Impl::Bounds& a, const btTransform& tb,
                const PhysicsWorld::Impl::Bounds& b, float pad) {
  const btMatrix3x3& ra = ta.getBasis();
  const btMatrix3x3& rb = tb.getBasis();
  const glm::vec3 ea = a.boxHalf + pad, eb = b.boxHalf + pad;
  const btVector3 d = tb(ToBt(b.boxCentre)) - ta(ToBt(a.boxCentre));
  float r[3][3], absR[3][3], t[3];
  for (int i = 0; i < 3; ++i) {
    const btVector3 ai = ra.getColumn(i);
    t[i] = d.dot(ai);
    for (int j = 0; j < 3; ++j) {
      r[i][j] = ai.dot(rb.getColumn(j));
      absR[i][j] = std::abs(r[i][j]) + 1e-6f;
    }
  }
  for (int i = 0; i < 3; ++i)
    if (std::abs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2])
      return true;
  for (int j = 0; j < 3; ++j) {
    const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(tj) > ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j] + eb[j])
      return true;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra_ = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb_ = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra_ + rb_) return true;
    }
  }
  return false;
}

}  // namespace

// In a pile most broadphase pairs are neighbours whose boxes overlap but whose shapes are apart;
// a bounding-sphere and an oriented-box test skip their narrowphase (the costly part of a step)
// and empty their manifolds, which Bullet would otherwise test every step.
void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
  const Impl& impl = *static_cast<const Dispatcher&>(d).impl;
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Bullet skips pairs where neither side is awake; so do we, before the bounds tests.
  if (!a->isActive() && !b->isActive()) return;
  // Hulls against hulls and boxes, once tested, skip the bounds tests: their own algorithm
  // carries a pair that barely moved (touching or apart) at less than the cost of the box test,
  // and proves most others apart with its first support points.
  if (pair.m_algorithm &&
      detail::CachedConvexAlgorithm::Handles(a->getCollisionShape()->getShapeType(),
                                             b->getCollisionShape()->getShapeType())) {
    ++impl.narrowphaseTests;
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    return;
  }
  const Bounds ba = impl.BoundsOf(a), bb = impl.BoundsOf(b);
  if (ba.radius > 0.0f && bb.radius > 0.0f) {
    // Bullet keeps contact points up to the breaking threshold beyond the margins.
    const float pad = gContactBreakingThreshold + 0.005f;
    const float reach = ba.radius + bb.radius + pad;
    const btTransform& ta = a->getWorldTransform();
    const btTransform& tb = b->getWorldTransform();
    if ((ta.getOrigin() - tb.getOrigin()).length2() > reach * reach ||
        BoxesApart(ta, ba, tb, bb, pad)) {
      if (pair.m_algorithm) {
        btManifoldArray manifolds;
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
      }
      return;
    }
  }
  ++impl.narrowphaseTests;
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// Bullet walks every pair of the cache and the near callback drops those of two sleeping objects;
// in a settled pile that walk was most of the near phase. Here only the pairs of awake objects
// are gathered, through the pair index (a pair of two awake objects from the one earlier in the
// world's list), and then visited in the cache's own order, as Bullet would: the order in which
// contacts are made is the order the solver meets them, so the same pairs in another order would
// give a (slightly) different simulation.
void PhysicsWorld::Impl::Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs,
                                                               const btDispatcherInfo& info,
                                                               btDispatcher*) {
  // Every pair the cache holds is in the index, or some pair would never be tested.
  VELMORA_ASSERT(impl->pairIndex.PairCount() ==
                     static_cast<std::size_t>(pairs->getNumOverlappingPairs()),
                 "physics: the pair index and the broadphase disagree");
  awakePairs.clear();
  awakeManifolds.clear();
  const btCollisionObjectArray& objects = impl->world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* object = objects[i];
    if (!object->isActive()) continue;
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (!proxy) continue;
    for (btBroadphaseProxy* partner : impl->pairIndex.Partners(proxy)) {
      const auto* other = static_cast<const btCollisionObject*>(partner->m_clientObject);
      if (other->isActive() && other->getWorldArrayIndex() < i) continue;
      btBroadphasePair* pair = pairs->findPair(proxy, partner);
      VELMORA_ASSERT(pair, "physics: the pair index names a pair the broadphase does not have");
      awakePairs.push_back(pair);
    }
  }
  // The cache keeps its pairs in one array: their addresses are its order.
  std::sort(awakePairs.begin(), awakePairs.end());
  btManifoldArray manifolds;
  for (btBroadphasePair* pair : awakePairs) {
    NearCallback(*pair, *this, info);
    if (!pair->m_algorithm) continue;
    manifolds.resizeNoInitialize(0);
    pair->m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) awakeManifolds.push_back(manifolds[i]);
  }
  dispatched = true;
}

// Re-adds an object so that the filter is asked again about all its pairs.
void PhysicsWorld::Impl::Refilter(btCollisionObject* o) {
  if (auto* rb = btRigidBody::upcast(o)) {
    world->removeRigidBody(rb);
    world->addRigidBody(rb);
  } else {
    world->removeCollisionObject(o);
    world->addCollisionObject(o);
  }
}

void PhysicsWorld::Impl::RefilterAll() {
  for (BodyRec& b : bodies)
    if (b.alive) Refilter(b.rb.get());
  for (ColliderRec& c : colliders)
    if (c.alive && c.object) Refilter(c.object.get());
}

glm::vec3 PhysicsWorld::Impl::ImpactVelocityOf(ColliderHandle h) const {
  const ColliderRec* c = Find(h);
  if (!c || !c->body.IsSet()) return glm::vec3(0.0f);
  const BodyRec* b = Find(c->body);
  return b ? b->impactVelocity : glm::vec3(0.0f);
}

void PhysicsWorld::Impl::MarkLiveObjects() {
  bodyLive.assign(bodies.size(), 0);
  for (size_t i = 0; i < bodies.size(); ++i)
    bodyLive[i] = bodies[i].alive && bodies[i].rb->isActive();
  colliderLive.assign(colliders.size(), 0);
  for (size_t i = 0; i < colliders.size(); ++i)
    colliderLive[i] = colliders[i].alive && colliders[i].object && colliders[i].object->isActive();
}

bool PhysicsWorld::Impl::WasLive(const btCollisionObject* o) const {
  const auto index = static_cast<size_t>(o->getUserIndex());
  if (o->getUserIndex2() == kKindBody) return index < bodyLive.size() && bodyLive[index];
  if (o->getUserIndex2() == kKindCollider)
    return index < colliderLive.size() && colliderLive[index];
  return false;
}

bool PhysicsWorld::Impl::WasLive(ColliderHandle h) const {
  const ColliderRec* c = Find(h);
  if (!c) return false;
  if (c->object) return h.index < colliderLive.size() && colliderLive[h.index];
  return c->body.index < bodyLive.size() && bodyLive[c->body.index];
}

// Only pairs with an object that took part in this step's narrowphase can have started or stopped
// touching: the manifolds of two sleeping (or static) objects are left as they were. So only those
// manifolds are gathered and sorted; the other touching pairs carry over. A settled pile of
// thousands of pieces then costs a walk over its manifolds, not a sort of all of them.
void PhysicsWorld::Impl::CollectContacts() {
  begins.clear();
  ends.clear();
  struct Touch {
    std::pair<ColliderHandle, ColliderHandle> key;
    bool swapped;  // manifold body0 is the pair's second collider
    const btPersistentManifold* manifold;
  };
  std::vector<Touch> current;
  // The step's near phase gathered the manifolds of its awake pairs; a step without one (none
  // ran) looks at them all.
  if (!dispatcher.dispatched) {
    dispatcher.awakeManifolds.clear();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
      dispatcher.awakeManifolds.push_back(dispatcher.getManifoldByIndexInternal(i));
  }
  for (const btPersistentManifold* m : dispatcher.awakeManifolds) {
    if (m->getNumContacts() <= 0 || !(WasLive(m->getBody0()) || WasLive(m->getBody1()))) continue;
    const btManifoldPoint& p = m->getContactPoint(0);
    const ColliderHandle ca = ColliderOf(m->getBody0(), p.m_index0);
    const ColliderHandle cb = ColliderOf(m->getBody1(), p.m_index1);
    if (!ca.IsSet() || !cb.IsSet() || ca == cb) continue;
    const bool swapped = cb < ca;
    current.push_back(Touch{swapped ? std::pair(cb, ca) : std::pair(ca, cb), swapped, m});
  }
  std::sort(current.begin(), current.end(),
            [](const Touch& x, const Touch& y) { return x.key < y.key; });

  // The last step's pairs: those with a live side are compared, the rest carried over.
  using Key = std::pair<ColliderHandle, ColliderHandle>;
  std::vector<Key> before, carried;
  for (const Key& k : touching)
    (WasLive(k.first) || WasLive(k.second) ? before : carried).push_back(k);

  std::vector<Key> keys;
  keys.reserve(current.size());
  for (size_t i = 0; i < current.size();) {
    size_t end = i;
    while (end < current.size() && current[end].key == current[i].key) ++end;
    keys.push_back(current[i].key);
    if (!std::binary_search(before.begin(), before.end(), current[i].key)) {
      ContactBegin begin;
      begin.a = current[i].key.first;
      begin.b = current[i].key.second;
      begin.trigger = IsTriggerCollider(begin.a) || IsTriggerCollider(begin.b);
      if (!begin.trigger) {
        for (size_t k = i; k < end; ++k) {
          const btPersistentManifold* m = current[k].manifold;
          for (int n = 0; n < m->getNumContacts(); ++n) {
            const btManifoldPoint& p = m->getContactPoint(n);
            WorldContactPoint point;
            point.point = (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from body1 towards body0; the report's from b towards a.
            const glm::vec3 n01 = ToGlm(p.m_normalWorldOnB);
            point.normal = current[k].swapped ? -n01 : n01;
            point.separation = p.getDistance();
            begin.points.push_back(point);
          }
        }
      }
      begin.impactVelocityA = ImpactVelocityOf(begin.a);
      begin.impactVelocityB = ImpactVelocityOf(begin.b);
      begins.push_back(std::move(begin));
    }
    i = end;
  }
  // Sorted lists: what the last step had and this one lacks has ended.
  std::vector<Key> gone;
  std::set_difference(before.begin(), before.end(), keys.begin(), keys.end(),
                      std::back_inserter(gone));
  for (const auto& [a, b] : gone)
    ends.push_back(ContactEnd{a, b, IsTriggerCollider(a) || IsTriggerCollider(b)});
  touching.clear();
  std::merge(carried.begin(), carried.end(), keys.begin(), keys.end(),
             std::back_inserter(touching));
}

bool PhysicsWorld::Impl::IsTriggerCollider(ColliderHandle h) const {
  const ColliderRec* c = Find(h);
  return c && c->trigger;
}

// ------------------------------------------------------------------------------------------------
// Public calls

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  VELMORA_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "IgnoreLayerCollision: layers are 0..31");
  a &= 31;
  b &= 31;
  const bool before = GetIgnoreLayerCollision(a, b);
  if (ignore) {
    impl_->layerMasks[a] &= ~(1u << b);
    impl_->layerMasks[b] &= ~(1u << a);
  } else {
    impl_->layerMasks[a] |= 1u << b;
    impl_->layerMasks[b] |= 1u << a;
  }
  if (before != ignore) impl_->RefilterAll();
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  return (impl_->layerMasks[a & 31] & (1u << (b & 31))) == 0;
}
uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
  return impl_->layerMasks[layer & 31];
}

const std::vector<ContactBegin>& PhysicsWorld::ContactBegins() const {
  return impl_->begins;
}
const std::vector<ContactEnd>& PhysicsWorld::ContactEnds() const {
  return impl_->ends;
}
std::vector<ContactEnd> PhysicsWorld::TouchingPairs(ColliderHandle h) const {
  std::vector<ContactEnd> pairs;
  if (!impl_->Checked(h)) return pairs;
  for (const auto& [a, b] : impl_->touching)
    if (a == h || b == h)
      pairs.push_back(ContactEnd{a, b, impl_->IsTriggerCollider(a) || impl_->IsTriggerCollider(b)});
  return pairs;
}

}  // namespace velmora::engine
