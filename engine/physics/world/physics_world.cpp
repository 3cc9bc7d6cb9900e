#include "engine/physics/world/physics_world.h"

// Sections: conversions and tags | records | pair filter and material callbacks | Impl (bodies,
// colliders, joints, step, contacts) | queries | public forwarding.

#include <algorithm>
#include <cassert>
#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/world/cached_convex_algorithm.h"
#include "engine/physics/world/collision_shape.h"

namespace velmora::engine {

using physics_internal::BuildShape;
using physics_internal::BuiltShape;

namespace {

btVector3 ToBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}
btQuaternion ToBt(glm::quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
glm::quat ToGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}
btTransform MakeTransform(glm::vec3 p, glm::quat q) {
  return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

// Bullet objects carry their owner in two user indices: the kind and the table index.
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindCollider = 2, kKindQuery = 3 };

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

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
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return CombineMaterialValue(a->getFriction(), FrictionMode(a), b->getFriction(), FrictionMode(b));
}
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return CombineMaterialValue(a->getRestitution(), BounceMode(a), b->getRestitution(),
                              BounceMode(b));
}

void ApplyMaterial(btCollisionObject& object, const PhysicMaterialProperties& m) {
  object.setFriction(std::max(m.dynamicFriction, 0.0f));
  object.setRestitution(Clamp01(m.bounciness));
  object.setUserIndex3(EncodeCombine(m));
}

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct ColliderRec {
  uint32_t generation = 0;
  bool alive = false;
  ShapeDef def;
  glm::vec3 scale{1.0f};
  BuiltShape built;
  BodyHandle body;
  // Attached: pose of the collider's object relative to the body's object; static: world pose.
  Pose pose;
  bool trigger = false;
  int layer = 0;
  PhysicMaterialProperties material;
  uint64_t userData = 0;
  // Own Bullet object for static colliders and for every trigger (triggers need their own
  // no-response flag); solid colliders on a body live inside the body's shape instead.
  std::unique_ptr<btCollisionObject> object;
};

struct BodyRec {
  uint32_t generation = 0;
  bool alive = false;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  glm::vec3 com{0.0f};        // centre of mass in the object's rotated frame, metres
  float radius = 0.0f;        // bounding sphere about the centre of mass (0: no shape)
  glm::vec3 boxCentre{0.0f};  // box about the shape in the body's frame
  glm::vec3 boxHalf{0.0f};
  std::vector<ColliderHandle> solids;  // in the order of the compound's children
  std::vector<ColliderHandle> triggers;
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  float maxAngularVelocity = 7.0f;
  bool useGravity = true;
  bool kinematic = false;
  uint32_t constraints = 0;
  uint64_t userData = 0;
  // Accumulated until the next step (see ForceMode).
  glm::vec3 linearAcceleration{0.0f};
  glm::vec3 linearVelocityChange{0.0f};
  glm::vec3 angularAcceleration{0.0f};
  glm::vec3 angularVelocityChange{0.0f};
  std::optional<Pose> moveTarget;
  glm::vec3 impactVelocity{0.0f};
  std::vector<JointHandle> joints;
};

struct JointRec {
  uint32_t generation = 0;
  bool alive = false;
  BodyHandle a;
  BodyHandle b;
  Pose aInB;  // pose of a's object relative to b's object (to the world when b is unset)
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();
  bool broken = false;
  std::unique_ptr<btFixedConstraint> constraint;
};

template <typename Rec, typename Handle>
Handle AllocateSlot(std::vector<Rec>& table, std::vector<uint32_t>& freeList) {
  uint32_t index;
  if (!freeList.empty()) {
    index = freeList.back();
    freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(table.size());
    table.emplace_back();
  }
  Rec& rec = table[index];
  const uint32_t generation = rec.generation + 1 == 0 ? 1 : rec.generation + 1;
  rec = Rec{};
  rec.generation = generation;
  rec.alive = true;
  return Handle{index, generation};
}

Pose Compose(const Pose& parent, const Pose& local) {
  return Pose{parent.position + parent.rotation * local.position, parent.rotation * local.rotation};
}
Pose Relative(const Pose& parent, const Pose& world) {
  const glm::quat inv = glm::inverse(parent.rotation);
  return Pose{inv * (world.position - parent.position), glm::normalize(inv * world.rotation)};
}

}  // namespace

// ------------------------------------------------------------------------------------------------
struct PhysicsWorld::Impl {
  // Decides which broadphase pairs reach the narrowphase (see the header's model).
  struct PairFilter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl->NeedsPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                             static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  PhysicsWorldSettings settings;
  std::array<uint32_t, 32> layerMasks{};

  static btDefaultCollisionConstructionInfo ConfigurationInfo() {
    btDefaultCollisionConstructionInfo info;
    // Room in Bullet's algorithm pool for the cached convex algorithm.
    info.m_customCollisionAlgorithmMaxElementSize =
        static_cast<int>(sizeof(physics_internal::CachedConvexAlgorithm));
    return info;
  }
  btDefaultCollisionConfiguration configuration{ConfigurationInfo()};
  // Knows its world, for the near callback below.
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    const Impl* impl = nullptr;
  };
  Dispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btGjkEpaPenetrationDepthSolver penetrationSolver;
  physics_internal::CachedConvexAlgorithm::CreateFunc cachedConvex;
  physics_internal::NarrowphaseCounters narrowphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;

  std::vector<BodyRec> bodies;
  std::vector<uint32_t> freeBodies;
  std::vector<ColliderRec> colliders;
  std::vector<uint32_t> freeColliders;
  std::vector<JointRec> joints;
  std::vector<uint32_t> freeJoints;

  // Touching pairs after the last step, sorted, for the begin diff.
  std::vector<std::pair<ColliderHandle, ColliderHandle>> touching;
  std::vector<ContactBegin> begins;
  std::vector<JointHandle> brokenJoints;
  mutable int narrowphaseTests = 0;  // pairs sent to the narrowphase in the last step

  explicit Impl(const PhysicsWorldSettings& s) : settings(s) {
    layerMasks.fill(kAllLayers);
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver,
                                                      &configuration);
    world->setGravity(ToBt(settings.gravity));
    // Sleeping bodies and static colliders keep their boxes; every pose change of one goes through
    // updateSingleAabb (SetPose, SyncOwnObject) or re-adds the object.
    world->setForceUpdateAllAabbs(false);
    filter.impl = this;
    dispatcher.impl = this;
    dispatcher.setNearCallback(&NearCallback);
    // Hulls against hulls and boxes (the pieces of a pile and what they rest on) keep resting
    // contacts between steps; other pairs use Bullet's own algorithms.
    cachedConvex.solver = &penetrationSolver;
    cachedConvex.counters = &narrowphase;
    for (int a : {CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE})
      for (int b : {CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE})
        if (physics_internal::CachedConvexAlgorithm::Handles(a, b))
          dispatcher.registerCollisionCreateFunc(a, b, &cachedConvex);
    world->getPairCache()->setOverlapFilterCallback(&filter);
    btContactSolverInfo& info = world->getSolverInfo();
    info.m_numIterations = std::max(1, settings.solverIterations);
    info.m_restitutionVelocityThreshold = settings.bounceThreshold;
    info.m_solverMode |= SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
    // Stateless: they read the materials stored on the two objects.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    // Bullet keeps the rest time in a global; one world exists per runtime.
    gDeactivationTime = std::max(settings.sleepTime, 0.0f);
  }

  ~Impl() {
    for (JointRec& j : joints)
      if (j.alive && j.constraint) world->removeConstraint(j.constraint.get());
    for (ColliderRec& c : colliders)
      if (c.alive && c.object) world->removeCollisionObject(c.object.get());
    for (BodyRec& b : bodies)
      if (b.alive && b.rb) world->removeRigidBody(b.rb.get());
  }

  // --- lookup ---------------------------------------------------------------------------------
  BodyRec* Find(BodyHandle h) {
    if (h.index < bodies.size() && bodies[h.index].alive &&
        bodies[h.index].generation == h.generation)
      return &bodies[h.index];
    return nullptr;
  }
  const BodyRec* Find(BodyHandle h) const { return const_cast<Impl*>(this)->Find(h); }
  ColliderRec* Find(ColliderHandle h) {
    if (h.index < colliders.size() && colliders[h.index].alive &&
        colliders[h.index].generation == h.generation)
      return &colliders[h.index];
    return nullptr;
  }
  const ColliderRec* Find(ColliderHandle h) const { return const_cast<Impl*>(this)->Find(h); }
  JointRec* Find(JointHandle h) {
    if (h.index < joints.size() && joints[h.index].alive &&
        joints[h.index].generation == h.generation)
      return &joints[h.index];
    return nullptr;
  }
  BodyHandle HandleOf(const BodyRec& b) const {
    return BodyHandle{static_cast<uint32_t>(&b - bodies.data()), b.generation};
  }
  ColliderHandle HandleOf(const ColliderRec& c) const {
    return ColliderHandle{static_cast<uint32_t>(&c - colliders.data()), c.generation};
  }

  // Which collider of a Bullet object a contact or hit belongs to; `child` is the compound child
  // index Bullet reports for the object (ignored for single shapes).
  ColliderHandle ColliderOf(const btCollisionObject* o, int child) const {
    if (o->getUserIndex2() == kKindCollider) {
      const ColliderRec& c = colliders[static_cast<size_t>(o->getUserIndex())];
      return HandleOf(c);
    }
    if (o->getUserIndex2() == kKindBody) {
      const BodyRec& b = bodies[static_cast<size_t>(o->getUserIndex())];
      if (b.solids.empty()) return {};
      if (b.compound && child >= 0 && static_cast<size_t>(child) < b.solids.size())
        return b.solids[child];
      return b.solids.front();
    }
    return {};
  }

  // --- pair filter ----------------------------------------------------------------------------
  struct ObjectInfo {
    const BodyRec* body = nullptr;
    bool dynamic = false;
    bool trigger = false;
    int layer = 0;
  };
  ObjectInfo Classify(const btCollisionObject* o) const {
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
  bool NeedsPair(const btCollisionObject* a, const btCollisionObject* b) const {
    if (a->getUserIndex2() == kKindQuery || b->getUserIndex2() == kKindQuery) return true;
    const ObjectInfo ia = Classify(a);
    const ObjectInfo ib = Classify(b);
    if (ia.body && ia.body == ib.body) return false;
    if ((layerMasks[ia.layer & 31] & (1u << (ib.layer & 31))) == 0) return false;
    if (ia.trigger || ib.trigger) return ia.body != nullptr || ib.body != nullptr;
    return (ia.body && !ia.body->kinematic) || (ib.body && !ib.body->kinematic);
  }

  struct Bounds {
    float radius = 0.0f;  // 0: unknown, no early out
    glm::vec3 boxCentre{0.0f};
    glm::vec3 boxHalf{0.0f};
  };
  Bounds BoundsOf(const btCollisionObject* o) const {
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

  // Separating-axis test of two oriented boxes (15 axes), each grown by `pad`.
  static bool BoxesApart(const btTransform& ta, const Bounds& a, const btTransform& tb,
                         const Bounds& b, float pad) {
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

  // In a pile most broadphase pairs are neighbours whose boxes overlap but whose shapes are apart;
  // a bounding-sphere and an oriented-box test skip their narrowphase (the costly part of a step)
  // and empty their manifolds, which Bullet would otherwise test every step.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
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
        physics_internal::CachedConvexAlgorithm::Handles(a->getCollisionShape()->getShapeType(),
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

  // Re-adds an object so that the filter is asked again about all its pairs.
  void Refilter(btCollisionObject* o) {
    if (auto* rb = btRigidBody::upcast(o)) {
      world->removeRigidBody(rb);
      world->addRigidBody(rb);
    } else {
      world->removeCollisionObject(o);
      world->addCollisionObject(o);
    }
  }
  void RefilterAll() {
    for (BodyRec& b : bodies)
      if (b.alive) Refilter(b.rb.get());
    for (ColliderRec& c : colliders)
      if (c.alive && c.object) Refilter(c.object.get());
  }

  // --- poses ----------------------------------------------------------------------------------
  Pose BodyPose(const BodyRec& b) const {
    const btTransform& t = b.rb->getWorldTransform();
    const glm::quat q = ToGlm(t.getRotation());
    return Pose{ToGlm(t.getOrigin()) - q * b.com, q};
  }
  btTransform BodyTransformFor(const BodyRec& b, const Pose& objectPose) const {
    return MakeTransform(objectPose.position + objectPose.rotation * b.com, objectPose.rotation);
  }
  Pose ColliderWorldPose(const ColliderRec& c) const {
    if (c.body.IsSet()) {
      if (const BodyRec* b = Find(c.body)) return Compose(BodyPose(*b), c.pose);
    }
    return c.pose;
  }
  btTransform ColliderObjectTransform(const ColliderRec& c) const {
    const Pose world = ColliderWorldPose(c);
    return MakeTransform(world.position + world.rotation * c.built.centroid, world.rotation);
  }

  // --- bodies ---------------------------------------------------------------------------------
  BodyHandle CreateBody(const BodyDef& def) {
    const BodyHandle h = AllocateSlot<BodyRec, BodyHandle>(bodies, freeBodies);
    BodyRec& b = bodies[h.index];
    b.mass = std::max(def.mass, 1e-7f);
    b.drag = std::max(def.drag, 0.0f);
    b.angularDrag = std::max(def.angularDrag, 0.0f);
    b.maxAngularVelocity = std::max(def.maxAngularVelocity, 0.0f);
    b.useGravity = def.useGravity;
    b.kinematic = def.isKinematic;
    b.constraints = def.constraints;
    b.userData = def.userData;
    b.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.empty.get(),
                                                  btVector3(1, 1, 1));
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserIndex(static_cast<int>(h.index));
    b.rb->setUserIndex2(kKindBody);
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setSleepingThresholds(settings.sleepLinearSpeed, settings.sleepAngularSpeed);
    b.rb->setWorldTransform(MakeTransform(def.position, def.rotation));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    ApplyMaterial(*b.rb, PhysicMaterialProperties{});
    RebuildBody(b);  // enters the world there
    return h;
  }

  void DestroyBody(BodyHandle h) {
    BodyRec* b = Find(h);
    assert(b && "DestroyBody: stale body handle");
    if (!b) return;
    for (JointHandle j : std::vector<JointHandle>(b->joints)) DestroyJoint(j);
    const Pose pose = BodyPose(*b);
    std::vector<ColliderHandle> attached = b->solids;
    attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
    world->removeRigidBody(b->rb.get());
    b->rb.reset();
    b->compound.reset();
    b->alive = false;
    freeBodies.push_back(h.index);
    for (ColliderHandle ch : attached) {
      ColliderRec* c = Find(ch);
      if (!c) continue;
      c->body = {};
      c->pose = Compose(pose, c->pose);
      EnsureOwnObject(*c);
    }
  }

  // Gives the body the shape, centre of mass and mass properties of its solid colliders.
  void RebuildBody(BodyRec& b) {
    const Pose objectPose = BodyPose(b);
    const btVector3 velocity = b.rb->getLinearVelocity();
    const btVector3 angular = b.rb->getAngularVelocity();
    if (b.rb->isInWorld()) world->removeRigidBody(b.rb.get());

    // Centre of mass: volume-weighted centroids of the solid shapes (their mean when all are flat).
    glm::vec3 weighted(0.0f), mean(0.0f);
    float volume = 0.0f;
    for (ColliderHandle ch : b.solids) {
      const ColliderRec& c = colliders[ch.index];
      const glm::vec3 centre = c.pose.position + c.pose.rotation * c.built.centroid;
      weighted += centre * c.built.volume;
      mean += centre;
      volume += c.built.volume;
    }
    if (!b.solids.empty())
      b.com = volume > 1e-9f ? weighted / volume : mean / float(b.solids.size());
    else
      b.com = glm::vec3(0.0f);

    btCollisionShape* shape = b.empty.get();
    b.compound.reset();
    b.radius = 0.0f;
    for (ColliderHandle ch : b.solids) {
      const ColliderRec& c = colliders[ch.index];
      const glm::vec3 centre = c.pose.position + c.pose.rotation * c.built.centroid;
      b.radius = std::max(b.radius, glm::length(centre - b.com) + c.built.radius);
    }
    if (b.solids.size() == 1 &&
        std::abs(std::abs(colliders[b.solids[0].index].pose.rotation.w) - 1.0f) < 1e-6f) {
      shape = colliders[b.solids[0].index].built.shape.get();
    } else if (!b.solids.empty()) {
      b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
      for (ColliderHandle ch : b.solids) {
        const ColliderRec& c = colliders[ch.index];
        const glm::vec3 centre = c.pose.position + c.pose.rotation * c.built.centroid;
        b.compound->addChildShape(MakeTransform(centre - b.com, c.pose.rotation),
                                  c.built.shape.get());
      }
      shape = b.compound.get();
    }
    b.rb->setCollisionShape(shape);
    {
      btTransform identity;
      identity.setIdentity();
      btVector3 lo, hi;
      shape->getAabb(identity, lo, hi);
      b.boxCentre = ToGlm((lo + hi) * 0.5f);
      b.boxHalf = ToGlm((hi - lo) * 0.5f);
    }
    {
      // Rest is judged by how fast surface points move: small pieces may turn faster.
      btVector3 centre;
      btScalar radius = 0.5f;
      if (!b.solids.empty()) shape->getBoundingSphere(centre, radius);
      const float angular =
          std::max(settings.sleepAngularSpeed, settings.sleepLinearSpeed / std::max(radius, 0.05f));
      b.rb->setSleepingThresholds(settings.sleepLinearSpeed, angular);
    }
    if (!b.solids.empty()) ApplyMaterial(*b.rb, colliders[b.solids[0].index].material);

    ApplyMassAndMode(b);
    b.rb->setWorldTransform(BodyTransformFor(b, objectPose));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    b.rb->setLinearVelocity(velocity);
    b.rb->setAngularVelocity(angular);
    world->addRigidBody(b.rb.get());
    ApplyGravity(b);
    if (!b.kinematic) b.rb->activate(true);
    for (ColliderHandle ch : b.triggers) SyncOwnObject(colliders[ch.index]);
    for (JointHandle j : b.joints) RebuildJoint(joints[j.index]);
  }

  // Bullet keeps gravity per body: the world's, or none for a body that does not use it.
  void ApplyGravity(BodyRec& b) {
    b.rb->setGravity(b.useGravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
  }
  // A new mass or new constraints: Bullet takes them with the body out of the world.
  void ReapplyMassAndMode(BodyRec& b) {
    world->removeRigidBody(b.rb.get());
    ApplyMassAndMode(b);
    world->addRigidBody(b.rb.get());
    ApplyGravity(b);
  }

  // Mass, inertia, kinematic flag and constraint factors; the body must be out of the world.
  void ApplyMassAndMode(BodyRec& b) {
    int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
      b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      b.rb->setMassProps(0.0f, btVector3(0, 0, 0));
      b.rb->setLinearVelocity(btVector3(0, 0, 0));
      b.rb->setAngularVelocity(btVector3(0, 0, 0));
      b.rb->setActivationState(DISABLE_DEACTIVATION);
    } else {
      b.rb->setCollisionFlags(flags);
      btVector3 inertia(0, 0, 0);
      if (b.solids.empty()) {
        // A body without solid colliders still turns: give it the inertia of a 0.5 m sphere.
        const float i = 0.4f * b.mass * 0.25f;
        inertia = btVector3(i, i, i);
      } else {
        b.rb->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
      }
      inertia.setMax(btVector3(1e-9f, 1e-9f, 1e-9f));
      // Bullet's joint solver ignores the linear and angular factors when it weighs the bodies, so
      // frozen motion must also be infinitely heavy for joints on the body to hold. Forces keep
      // using the body's real mass (they are applied outside Bullet).
      const uint32_t frozen = b.constraints;
      if (frozen & kFreezeRotationX) inertia.setX(0);
      if (frozen & kFreezeRotationY) inertia.setY(0);
      if (frozen & kFreezeRotationZ) inertia.setZ(0);
      const bool pinned = (frozen & kFreezePosition) == kFreezePosition;
      b.rb->setMassProps(pinned ? b.mass * 1e6f : b.mass, inertia);
      if (b.rb->getActivationState() == DISABLE_DEACTIVATION)
        b.rb->forceActivationState(ACTIVE_TAG);
    }
    const uint32_t c = b.constraints;
    b.rb->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                    c & kFreezePositionZ ? 0 : 1));
    b.rb->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                     c & kFreezeRotationZ ? 0 : 1));
    b.rb->updateInertiaTensor();
  }

  void SetPose(BodyRec& b, const Pose& pose) {
    b.rb->setWorldTransform(BodyTransformFor(b, pose));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    world->updateSingleAabb(b.rb.get());
    for (ColliderHandle ch : b.triggers) SyncOwnObject(colliders[ch.index]);
    b.rb->activate(true);
  }

  glm::vec3 InverseInertiaTimes(const BodyRec& b, glm::vec3 torque) const {
    return ToGlm(b.rb->getInvInertiaTensorWorld() * ToBt(torque));
  }

  void AddForce(BodyRec& b, glm::vec3 force, ForceMode mode) {
    if (b.kinematic) return;
    const float invMass = 1.0f / b.mass;
    switch (mode) {
      case ForceMode::Force:
        b.linearAcceleration += force * invMass;
        break;
      case ForceMode::Acceleration:
        b.linearAcceleration += force;
        break;
      case ForceMode::Impulse:
        b.linearVelocityChange += force * invMass;
        break;
      case ForceMode::VelocityChange:
        b.linearVelocityChange += force;
        break;
    }
    b.rb->activate(true);
  }
  void AddTorque(BodyRec& b, glm::vec3 torque, ForceMode mode) {
    if (b.kinematic) return;
    switch (mode) {
      case ForceMode::Force:
        b.angularAcceleration += InverseInertiaTimes(b, torque);
        break;
      case ForceMode::Acceleration:
        b.angularAcceleration += torque;
        break;
      case ForceMode::Impulse:
        b.angularVelocityChange += InverseInertiaTimes(b, torque);
        break;
      case ForceMode::VelocityChange:
        b.angularVelocityChange += torque;
        break;
    }
    b.rb->activate(true);
  }
  void AddForceAtPosition(BodyRec& b, glm::vec3 force, glm::vec3 position, ForceMode mode) {
    AddForce(b, force, mode);
    const glm::vec3 com = ToGlm(b.rb->getWorldTransform().getOrigin());
    AddTorque(b, glm::cross(position - com, force), mode);
  }

  glm::vec3 ClosestPointOnBody(const BodyRec& b, glm::vec3 point) const {
    if (b.solids.empty()) return ToGlm(b.rb->getWorldTransform().getOrigin());
    glm::vec3 best(0.0f);
    float bestDistance = std::numeric_limits<float>::infinity();
    for (ColliderHandle ch : b.solids) {
      const glm::vec3 p = ClosestPoint(colliders[ch.index], point);
      const float d = glm::length(p - point);
      if (d < bestDistance) {
        bestDistance = d;
        best = p;
      }
    }
    return best;
  }

  void AddExplosionForce(BodyRec& b, float force, glm::vec3 position, float radius, float upwards,
                         ForceMode mode) {
    if (b.kinematic) return;
    const glm::vec3 at = ClosestPointOnBody(b, position);
    const float distance = glm::length(at - position);
    if (radius > 0.0f && distance > radius) return;
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    const glm::vec3 centre = position - glm::vec3(0.0f, upwards, 0.0f);
    glm::vec3 dir = at - centre;
    if (glm::dot(dir, dir) < 1e-12f) {
      // The explosion sits on the body's surface point (inside the body): push the centre of mass.
      dir = ToGlm(b.rb->getWorldTransform().getOrigin()) - centre;
      if (glm::dot(dir, dir) < 1e-12f) dir = glm::vec3(0.0f, 1.0f, 0.0f);
    }
    AddForceAtPosition(b, glm::normalize(dir) * (force * falloff), at, mode);
  }

  // --- colliders ------------------------------------------------------------------------------
  // A static collider or a trigger needs a Bullet object of its own; a solid collider on a body
  // not.
  bool WantsOwnObject(const ColliderRec& c) const { return c.trigger || !c.body.IsSet(); }

  void EnsureOwnObject(ColliderRec& c) {
    if (!WantsOwnObject(c)) {
      if (c.object) {
        world->removeCollisionObject(c.object.get());
        c.object.reset();
      }
      return;
    }
    if (!c.object) {
      c.object = std::make_unique<btCollisionObject>();
      c.object->setUserIndex(static_cast<int>(&c - colliders.data()));
      c.object->setUserIndex2(kKindCollider);
    } else {
      world->removeCollisionObject(c.object.get());
    }
    c.object->setCollisionShape(c.built.shape.get());
    int flags = 0;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Static colliders rest (their pairs with resting bodies cost nothing); triggers on bodies are
    // kinematic so that the island manager leaves their activation alone.
    flags |= c.body.IsSet() ? btCollisionObject::CF_KINEMATIC_OBJECT
                            : btCollisionObject::CF_STATIC_OBJECT;
    c.object->setCollisionFlags(flags);
    ApplyMaterial(*c.object, c.material);
    c.object->setWorldTransform(ColliderObjectTransform(c));
    world->addCollisionObject(c.object.get());
    c.object->forceActivationState(c.body.IsSet() ? ACTIVE_TAG : ISLAND_SLEEPING);
  }

  void SyncOwnObject(ColliderRec& c) {
    if (!c.object) return;
    c.object->setWorldTransform(ColliderObjectTransform(c));
    world->updateSingleAabb(c.object.get());
  }

  ColliderHandle CreateCollider(const ColliderDef& def) {
    const ColliderHandle h = AllocateSlot<ColliderRec, ColliderHandle>(colliders, freeColliders);
    ColliderRec& c = colliders[h.index];
    c.def = def.shape;
    c.scale = def.scale;
    c.built = BuildShape(def.shape, def.scale);
    c.trigger = def.isTrigger;
    c.layer = std::clamp(def.layer, 0, 31);
    c.material = def.material;
    c.userData = def.userData;
    c.pose = Pose{def.position, glm::normalize(def.rotation)};
    if (def.body.IsSet()) {
      if (BodyRec* b = Find(def.body)) {
        c.body = def.body;
        c.pose = Relative(BodyPose(*b), c.pose);
        LinkToBody(c, *b);
        return h;
      }
      assert(false && "CreateCollider: stale body handle");
    }
    EnsureOwnObject(c);
    return h;
  }

  void LinkToBody(ColliderRec& c, BodyRec& b) {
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
  void UnlinkFromBody(ColliderRec& c) {
    BodyRec* b = Find(c.body);
    const ColliderHandle h = HandleOf(c);
    if (b) {
      const Pose world = Compose(BodyPose(*b), c.pose);
      auto drop = [h](std::vector<ColliderHandle>& v) {
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
      };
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

  void DestroyCollider(ColliderHandle h) {
    ColliderRec* c = Find(h);
    assert(c && "DestroyCollider: stale collider handle");
    if (!c) return;
    if (c->body.IsSet()) UnlinkFromBody(*c);
    if (c->object) world->removeCollisionObject(c->object.get());
    c->object.reset();
    c->built = BuiltShape{};
    c->alive = false;
    freeColliders.push_back(h.index);
    std::erase_if(touching, [h](const auto& p) { return p.first == h || p.second == h; });
  }

  // Re-homes a collider after a change of its shape, trigger flag or body.
  void Reattach(ColliderRec& c, BodyHandle target) {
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

  glm::vec3 ClosestPoint(const ColliderRec& c, glm::vec3 point) const {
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
    if (!result.m_hasResult || result.m_distance <= 0.0f) return point;
    return ToGlm(result.m_pointInWorld);
  }

  // --- joints ---------------------------------------------------------------------------------
  JointHandle CreateFixedJoint(BodyHandle ha, BodyHandle hb, float breakForce, float breakTorque) {
    BodyRec* a = Find(ha);
    assert(a && "CreateFixedJoint: stale body handle");
    if (!a) return {};
    BodyRec* b = Find(hb);
    const JointHandle h = AllocateSlot<JointRec, JointHandle>(joints, freeJoints);
    JointRec& j = joints[h.index];
    j.a = ha;
    j.b = b ? hb : BodyHandle{};
    j.aInB = b ? Relative(BodyPose(*b), BodyPose(*a)) : BodyPose(*a);
    j.breakForce = breakForce;
    j.breakTorque = breakTorque;
    a->joints.push_back(h);
    if (b) b->joints.push_back(h);
    RebuildJoint(j);
    return h;
  }

  void RebuildJoint(JointRec& j) {
    if (j.broken) return;
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    BodyRec* a = Find(j.a);
    if (!a) return;
    BodyRec* b = Find(j.b);
    // Frames relative to the centres of mass: a's frame is its object pivot.
    const btTransform frameA = MakeTransform(-a->com, glm::quat(1, 0, 0, 0));
    if (b) {
      const Pose pivotInB = j.aInB;
      const btTransform frameB = MakeTransform(pivotInB.position - b->com, pivotInB.rotation);
      j.constraint = std::make_unique<btFixedConstraint>(*a->rb, *b->rb, frameA, frameB);
    } else {
      const btTransform frameB = MakeTransform(j.aInB.position, j.aInB.rotation);
      j.constraint = std::make_unique<btFixedConstraint>(*a->rb, btTypedConstraint::getFixedBody(),
                                                         frameA, frameB);
    }
    world->addConstraint(j.constraint.get(), true);
    a->rb->activate(true);
    if (b) b->rb->activate(true);
  }

  void DestroyJoint(JointHandle h) {
    JointRec* j = Find(h);
    if (!j) return;
    if (j->constraint) world->removeConstraint(j->constraint.get());
    j->constraint.reset();
    for (BodyHandle bh : {j->a, j->b})
      if (BodyRec* b = Find(bh)) std::erase(b->joints, h);
    j->alive = false;
    freeJoints.push_back(h.index);
  }

  // --- step -----------------------------------------------------------------------------------
  void Step(float dt) {
    assert(dt > 0.0f && "Step: the step must be positive");
    if (!(dt > 0.0f)) return;
    for (BodyRec& b : bodies) {
      if (!b.alive) continue;
      if (b.kinematic) b.impactVelocity = glm::vec3(0.0f);
      if (b.moveTarget) {
        if (b.kinematic) {
          b.impactVelocity = (b.moveTarget->position - BodyPose(b).position) / dt;
          // Bullet derives the kinematic velocity from the previous and this transform.
          b.rb->setWorldTransform(BodyTransformFor(b, *b.moveTarget));
        } else {
          b.rb->setWorldTransform(BodyTransformFor(b, *b.moveTarget));
          b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
          b.rb->activate(true);
        }
        b.moveTarget.reset();
      }
      if (b.kinematic) continue;
      const glm::vec3 linearFactor = ToGlm(b.rb->getLinearFactor());
      const glm::vec3 angularFactor = ToGlm(b.rb->getAngularFactor());
      glm::vec3 v = ToGlm(b.rb->getLinearVelocity());
      glm::vec3 w = ToGlm(b.rb->getAngularVelocity());
      v += (b.linearAcceleration * dt + b.linearVelocityChange) * linearFactor;
      w += (b.angularAcceleration * dt + b.angularVelocityChange) * angularFactor;
      v *= 1.0f / (1.0f + dt * b.drag);
      w *= 1.0f / (1.0f + dt * b.angularDrag);
      b.linearAcceleration = b.linearVelocityChange = glm::vec3(0.0f);
      b.angularAcceleration = b.angularVelocityChange = glm::vec3(0.0f);
      b.rb->setLinearVelocity(ToBt(v));
      b.rb->setAngularVelocity(ToBt(w));
      b.impactVelocity = v;
    }
    for (ColliderRec& c : colliders) {
      if (!c.alive || !c.object || !c.body.IsSet()) continue;
      SyncOwnObject(c);
      // A trigger follows its body's rest, so that resting pairs cost nothing.
      const BodyRec* b = Find(c.body);
      const bool asleep = b && b->rb->getActivationState() == ISLAND_SLEEPING;
      c.object->forceActivationState(asleep ? ISLAND_SLEEPING : ACTIVE_TAG);
    }
    for (JointRec& j : joints)
      if (j.alive && j.constraint && std::isfinite(std::min(j.breakForce, j.breakTorque)))
        j.constraint->setBreakingImpulseThreshold(std::min(j.breakForce, j.breakTorque) * dt);

    narrowphaseTests = 0;
    narrowphase = {};
    world->stepSimulation(dt, 1, dt);

    for (BodyRec& b : bodies) {
      if (!b.alive || b.kinematic) continue;
      const btVector3 w = b.rb->getAngularVelocity();
      const float speed = w.length();
      if (speed > b.maxAngularVelocity && speed > 0.0f)
        b.rb->setAngularVelocity(w * (b.maxAngularVelocity / speed));
    }
    brokenJoints.clear();
    for (JointRec& j : joints) {
      if (j.alive && j.constraint && !j.broken && !j.constraint->isEnabled()) {
        j.broken = true;
        world->removeConstraint(j.constraint.get());
        j.constraint.reset();
        brokenJoints.push_back(
            JointHandle{static_cast<uint32_t>(&j - joints.data()), j.generation});
      }
    }
    CollectContacts();
  }

  glm::vec3 ImpactVelocityOf(ColliderHandle h) const {
    const ColliderRec* c = Find(h);
    if (!c || !c->body.IsSet()) return glm::vec3(0.0f);
    const BodyRec* b = Find(c->body);
    return b ? b->impactVelocity : glm::vec3(0.0f);
  }

  void CollectContacts() {
    begins.clear();
    struct Touch {
      std::pair<ColliderHandle, ColliderHandle> key;
      bool swapped;  // manifold body0 is the pair's second collider
      const btPersistentManifold* manifold;
    };
    std::vector<Touch> current;
    const int count = dispatcher.getNumManifolds();
    current.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() <= 0) continue;
      const btManifoldPoint& p = m->getContactPoint(0);
      const ColliderHandle ca = ColliderOf(m->getBody0(), p.m_index0);
      const ColliderHandle cb = ColliderOf(m->getBody1(), p.m_index1);
      if (!ca.IsSet() || !cb.IsSet() || ca == cb) continue;
      const bool swapped = cb < ca;
      current.push_back(Touch{swapped ? std::pair(cb, ca) : std::pair(ca, cb), swapped, m});
    }
    std::sort(current.begin(), current.end(),
              [](const Touch& x, const Touch& y) { return x.key < y.key; });

    std::vector<std::pair<ColliderHandle, ColliderHandle>> keys;
    keys.reserve(current.size());
    for (size_t i = 0; i < current.size();) {
      size_t end = i;
      while (end < current.size() && current[end].key == current[i].key) ++end;
      keys.push_back(current[i].key);
      if (!std::binary_search(touching.begin(), touching.end(), current[i].key)) {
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
              point.point =
                  (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f;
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
    touching = std::move(keys);
  }

  bool IsTriggerCollider(ColliderHandle h) const {
    const ColliderRec* c = Find(h);
    return c && c->trigger;
  }

  // --- queries --------------------------------------------------------------------------------
  bool TriggersHit(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && settings.queriesHitTriggers);
  }
  // Whether a collider takes part in a query on `mask`.
  bool QueryAccepts(ColliderHandle h, uint32_t mask, bool triggers,
                    BodyHandle ignoreBody = {}) const {
    const ColliderRec* c = Find(h);
    if (!c) return false;
    if (c->trigger && !triggers) return false;
    if (ignoreBody.IsSet() && c->body == ignoreBody) return false;
    return (mask & (1u << c->layer)) != 0;
  }

  WorldHit MakeHit(ColliderHandle h, glm::vec3 point, glm::vec3 normal, float distance) const {
    WorldHit hit;
    hit.collider = h;
    const ColliderRec* c = Find(h);
    hit.body = c ? c->body : BodyHandle{};
    hit.point = point;
    const float len = glm::length(normal);
    hit.normal = len > 0.0f ? normal / len : normal;
    hit.distance = distance;
    return hit;
  }

  std::vector<WorldHit> Ray(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t mask,
                            QueryTriggerInteraction q, bool all) const;
};

// ------------------------------------------------------------------------------------------------
// Queries

namespace {

// Collects every accepted hit along a ray.
struct RayCollector : btCollisionWorld::RayResultCallback {
  const PhysicsWorld::Impl* impl;
  uint32_t mask;
  bool triggers;
  bool all;
  struct Found {
    ColliderHandle collider;
    float fraction;
    btVector3 normal;
  };
  std::vector<Found> found;

  RayCollector(const PhysicsWorld::Impl* i, uint32_t m, bool t, bool a)
      : impl(i), mask(m), triggers(t), all(a) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex2() == kKindBody || o->getUserIndex2() == kKindCollider;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderHandle h = impl->ColliderOf(r.m_collisionObject, child);
    if (!h.IsSet() || !impl->QueryAccepts(h, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    found.push_back(Found{h, r.m_hitFraction, normal});
    m_collisionObject = r.m_collisionObject;
    if (!all) m_closestHitFraction = r.m_hitFraction;
    return all ? m_closestHitFraction : r.m_hitFraction;
  }
};

}  // namespace

std::vector<WorldHit> PhysicsWorld::Impl::Ray(glm::vec3 origin, glm::vec3 direction,
                                              float maxDistance, uint32_t mask,
                                              QueryTriggerInteraction q, bool all) const {
  std::vector<WorldHit> hits;
  const float len = glm::length(direction);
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
    hits.push_back(MakeHit(f.collider, origin + dir * (distance * f.fraction), ToGlm(f.normal),
                           distance * f.fraction));
    if (!all) break;
  }
  if (all) {
    // One hit per collider (a compound can report a collider twice).
    std::vector<WorldHit> unique;
    for (const WorldHit& h : hits)
      if (std::none_of(unique.begin(), unique.end(),
                       [&](const WorldHit& u) { return u.collider == h.collider; }))
        unique.push_back(h);
    hits = std::move(unique);
  }
  return hits;
}

namespace {

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld::Impl* impl;
  uint32_t mask;
  bool triggers;
  BodyHandle ignoreBody;
  btVector3 motion;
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
  return impl.MakeHit(collector.bestCollider, ToGlm(collector.bestPoint),
                      ToGlm(collector.bestNormal), length * collector.m_closestHitFraction);
}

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
    const glm::vec3 out = probeIsFirst ? n : -n;
    for (auto& f : found) {
      if (f.collider == h) {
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
  return std::move(collector.found);
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Public forwarding

PhysicsWorld::PhysicsWorld(const PhysicsWorldSettings& settings)
    : impl_(std::make_unique<Impl>(settings)) {}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsWorldSettings& PhysicsWorld::Settings() const {
  return impl_->settings;
}
void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  impl_->settings.gravity = gravity;
  impl_->world->setGravity(ToBt(gravity));
  for (BodyRec& b : impl_->bodies)
    if (b.alive) {
      impl_->ApplyGravity(b);
      if (!b.kinematic) b.rb->activate(true);
    }
}
void PhysicsWorld::SetQueriesHitTriggers(bool on) {
  impl_->settings.queriesHitTriggers = on;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "IgnoreLayerCollision: layers are 0..31");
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

BodyHandle PhysicsWorld::CreateBody(const BodyDef& def) {
  return impl_->CreateBody(def);
}
void PhysicsWorld::DestroyBody(BodyHandle body) {
  impl_->DestroyBody(body);
}
bool PhysicsWorld::IsValid(BodyHandle body) const {
  return impl_->Find(body) != nullptr;
}

#define VELMORA_BODY(h, fallback)                     \
  BodyRec* b = impl_->Find(h);                        \
  assert(b && "physics: stale or unset body handle"); \
  if (!b) return fallback
#define VELMORA_COLLIDER(h, fallback)                     \
  ColliderRec* c = impl_->Find(h);                        \
  assert(c && "physics: stale or unset collider handle"); \
  if (!c) return fallback

glm::vec3 PhysicsWorld::BodyPosition(BodyHandle h) const {
  VELMORA_BODY(h, glm::vec3(0.0f));
  return impl_->BodyPose(*b).position;
}
glm::quat PhysicsWorld::BodyRotation(BodyHandle h) const {
  VELMORA_BODY(h, glm::quat(1, 0, 0, 0));
  return impl_->BodyPose(*b).rotation;
}
glm::vec3 PhysicsWorld::WorldCenterOfMass(BodyHandle h) const {
  VELMORA_BODY(h, glm::vec3(0.0f));
  return ToGlm(b->rb->getWorldTransform().getOrigin());
}
void PhysicsWorld::SetBodyPose(BodyHandle h, glm::vec3 position, glm::quat rotation) {
  VELMORA_BODY(h, );
  b->moveTarget.reset();
  impl_->SetPose(*b, Pose{position, glm::normalize(rotation)});
}
void PhysicsWorld::MoveBody(BodyHandle h, glm::vec3 position, glm::quat rotation) {
  VELMORA_BODY(h, );
  b->moveTarget = Pose{position, glm::normalize(rotation)};
  b->rb->activate(true);
}
void PhysicsWorld::MoveBodyPosition(BodyHandle h, glm::vec3 position) {
  VELMORA_BODY(h, );
  const glm::quat rotation = b->moveTarget ? b->moveTarget->rotation : impl_->BodyPose(*b).rotation;
  MoveBody(h, position, rotation);
}
void PhysicsWorld::MoveBodyRotation(BodyHandle h, glm::quat rotation) {
  VELMORA_BODY(h, );
  const glm::vec3 position = b->moveTarget ? b->moveTarget->position : impl_->BodyPose(*b).position;
  MoveBody(h, position, rotation);
}

glm::vec3 PhysicsWorld::Velocity(BodyHandle h) const {
  VELMORA_BODY(h, glm::vec3(0.0f));
  return ToGlm(b->rb->getLinearVelocity());
}
glm::vec3 PhysicsWorld::AngularVelocity(BodyHandle h) const {
  VELMORA_BODY(h, glm::vec3(0.0f));
  return ToGlm(b->rb->getAngularVelocity());
}
void PhysicsWorld::SetVelocity(BodyHandle h, glm::vec3 v) {
  VELMORA_BODY(h, );
  if (b->kinematic) return;
  b->rb->setLinearVelocity(ToBt(v * ToGlm(b->rb->getLinearFactor())));
  b->rb->activate(true);
}
void PhysicsWorld::SetAngularVelocity(BodyHandle h, glm::vec3 w) {
  VELMORA_BODY(h, );
  if (b->kinematic) return;
  w *= ToGlm(b->rb->getAngularFactor());
  const float speed = glm::length(w);
  if (speed > b->maxAngularVelocity && speed > 0.0f) w *= b->maxAngularVelocity / speed;
  b->rb->setAngularVelocity(ToBt(w));
  b->rb->activate(true);
}

void PhysicsWorld::AddForce(BodyHandle h, glm::vec3 force, ForceMode mode) {
  VELMORA_BODY(h, );
  impl_->AddForce(*b, force, mode);
}
void PhysicsWorld::AddForceAtPosition(BodyHandle h, glm::vec3 force, glm::vec3 position,
                                      ForceMode mode) {
  VELMORA_BODY(h, );
  impl_->AddForceAtPosition(*b, force, position, mode);
}
void PhysicsWorld::AddTorque(BodyHandle h, glm::vec3 torque, ForceMode mode) {
  VELMORA_BODY(h, );
  impl_->AddTorque(*b, torque, mode);
}
void PhysicsWorld::AddRelativeTorque(BodyHandle h, glm::vec3 torque, ForceMode mode) {
  VELMORA_BODY(h, );
  impl_->AddTorque(*b, impl_->BodyPose(*b).rotation * torque, mode);
}
void PhysicsWorld::AddExplosionForce(BodyHandle h, float force, glm::vec3 position, float radius,
                                     float upwardsModifier, ForceMode mode) {
  VELMORA_BODY(h, );
  impl_->AddExplosionForce(*b, force, position, radius, upwardsModifier, mode);
}

float PhysicsWorld::Mass(BodyHandle h) const {
  VELMORA_BODY(h, 0.0f);
  return b->mass;
}
void PhysicsWorld::SetMass(BodyHandle h, float mass) {
  VELMORA_BODY(h, );
  b->mass = std::max(mass, 1e-7f);
  impl_->ReapplyMassAndMode(*b);
}
float PhysicsWorld::Drag(BodyHandle h) const {
  VELMORA_BODY(h, 0.0f);
  return b->drag;
}
void PhysicsWorld::SetDrag(BodyHandle h, float drag) {
  VELMORA_BODY(h, );
  b->drag = std::max(drag, 0.0f);
}
float PhysicsWorld::AngularDrag(BodyHandle h) const {
  VELMORA_BODY(h, 0.0f);
  return b->angularDrag;
}
void PhysicsWorld::SetAngularDrag(BodyHandle h, float angularDrag) {
  VELMORA_BODY(h, );
  b->angularDrag = std::max(angularDrag, 0.0f);
}
float PhysicsWorld::MaxAngularVelocity(BodyHandle h) const {
  VELMORA_BODY(h, 0.0f);
  return b->maxAngularVelocity;
}
void PhysicsWorld::SetMaxAngularVelocity(BodyHandle h, float value) {
  VELMORA_BODY(h, );
  b->maxAngularVelocity = std::max(value, 0.0f);
}
bool PhysicsWorld::UseGravity(BodyHandle h) const {
  VELMORA_BODY(h, false);
  return b->useGravity;
}
void PhysicsWorld::SetUseGravity(BodyHandle h, bool useGravity) {
  VELMORA_BODY(h, );
  b->useGravity = useGravity;
  impl_->ApplyGravity(*b);
  if (!b->kinematic) b->rb->activate(true);
}
bool PhysicsWorld::IsKinematic(BodyHandle h) const {
  VELMORA_BODY(h, false);
  return b->kinematic;
}
void PhysicsWorld::SetKinematic(BodyHandle h, bool kinematic) {
  VELMORA_BODY(h, );
  if (b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  b->moveTarget.reset();
  b->linearAcceleration = b->linearVelocityChange = glm::vec3(0.0f);
  b->angularAcceleration = b->angularVelocityChange = glm::vec3(0.0f);
  impl_->RebuildBody(*b);
  // The trigger objects' pairs depend on the body's kind as well.
  for (ColliderHandle ch : b->triggers) {
    ColliderRec& c = impl_->colliders[ch.index];
    if (c.object) impl_->Refilter(c.object.get());
  }
}
uint32_t PhysicsWorld::Constraints(BodyHandle h) const {
  VELMORA_BODY(h, 0u);
  return b->constraints;
}
void PhysicsWorld::SetConstraints(BodyHandle h, uint32_t constraints) {
  VELMORA_BODY(h, );
  b->constraints = constraints;
  impl_->ReapplyMassAndMode(*b);
  const btVector3 lf = b->rb->getLinearFactor(), af = b->rb->getAngularFactor();
  b->rb->setLinearVelocity(b->rb->getLinearVelocity() * lf);
  b->rb->setAngularVelocity(b->rb->getAngularVelocity() * af);
}
bool PhysicsWorld::IsSleeping(BodyHandle h) const {
  VELMORA_BODY(h, false);
  return b->rb->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::WakeUp(BodyHandle h) {
  VELMORA_BODY(h, );
  if (!b->kinematic) b->rb->activate(true);
}
void PhysicsWorld::Sleep(BodyHandle h) {
  VELMORA_BODY(h, );
  if (b->kinematic) return;
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->setActivationState(ISLAND_SLEEPING);
}
uint64_t PhysicsWorld::BodyUserData(BodyHandle h) const {
  VELMORA_BODY(h, 0u);
  return b->userData;
}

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
  VELMORA_COLLIDER(h, );
  const Pose world{position, glm::normalize(rotation)};
  if (c->body.IsSet()) {
    BodyRec* b = impl_->Find(c->body);
    if (!b) return;
    c->pose = Relative(impl_->BodyPose(*b), world);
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
  VELMORA_COLLIDER(h, );
  const BodyHandle body = c->body;
  const Pose world = impl_->ColliderWorldPose(*c);
  if (body.IsSet()) impl_->UnlinkFromBody(*c);
  if (c->object) impl_->world->removeCollisionObject(c->object.get());
  c->object.reset();
  c->def = shape;
  c->scale = scale;
  c->built = BuildShape(shape, scale);
  c->pose = world;
  impl_->Reattach(*c, body);
}
void PhysicsWorld::AttachCollider(ColliderHandle h, BodyHandle body) {
  VELMORA_COLLIDER(h, );
  if (c->body == body) return;
  impl_->Reattach(*c, body);
}
void PhysicsWorld::SetColliderTrigger(ColliderHandle h, bool isTrigger) {
  VELMORA_COLLIDER(h, );
  if (c->trigger == isTrigger) return;
  const BodyHandle body = c->body;
  if (body.IsSet()) impl_->UnlinkFromBody(*c);
  c->trigger = isTrigger;
  impl_->Reattach(*c, body);
}
void PhysicsWorld::SetColliderLayer(ColliderHandle h, int layer) {
  VELMORA_COLLIDER(h, );
  c->layer = std::clamp(layer, 0, 31);
  if (c->object) impl_->Refilter(c->object.get());
  if (BodyRec* b = impl_->Find(c->body)) impl_->Refilter(b->rb.get());
}
void PhysicsWorld::SetColliderMaterial(ColliderHandle h, const PhysicMaterialProperties& material) {
  VELMORA_COLLIDER(h, );
  c->material = material;
  if (c->object) ApplyMaterial(*c->object, material);
  if (BodyRec* b = impl_->Find(c->body))
    if (!b->solids.empty() && b->solids.front() == h) ApplyMaterial(*b->rb, material);
}
BodyHandle PhysicsWorld::ColliderBody(ColliderHandle h) const {
  VELMORA_COLLIDER(h, BodyHandle{});
  return c->body;
}
bool PhysicsWorld::IsTrigger(ColliderHandle h) const {
  VELMORA_COLLIDER(h, false);
  return c->trigger;
}
int PhysicsWorld::ColliderLayer(ColliderHandle h) const {
  VELMORA_COLLIDER(h, 0);
  return c->layer;
}
uint64_t PhysicsWorld::ColliderUserData(ColliderHandle h) const {
  VELMORA_COLLIDER(h, 0u);
  return c->userData;
}
glm::vec3 PhysicsWorld::ColliderPosition(ColliderHandle h) const {
  VELMORA_COLLIDER(h, glm::vec3(0.0f));
  return impl_->ColliderWorldPose(*c).position;
}
glm::quat PhysicsWorld::ColliderRotation(ColliderHandle h) const {
  VELMORA_COLLIDER(h, glm::quat(1, 0, 0, 0));
  return impl_->ColliderWorldPose(*c).rotation;
}
int PhysicsWorld::HullVertexCount(ColliderHandle h) const {
  VELMORA_COLLIDER(h, 0);
  if (c->def.type != ShapeType::ConvexHull) return 0;
  const auto* hull = dynamic_cast<const btConvexHullShape*>(c->built.shape.get());
  return hull ? hull->getNumPoints() : 0;
}
glm::vec3 PhysicsWorld::ClosestPoint(ColliderHandle h, glm::vec3 point) const {
  VELMORA_COLLIDER(h, point);
  return impl_->ClosestPoint(*c, point);
}

JointHandle PhysicsWorld::CreateFixedJoint(BodyHandle a, BodyHandle b, float breakForce,
                                           float breakTorque) {
  return impl_->CreateFixedJoint(a, b, breakForce, breakTorque);
}
void PhysicsWorld::DestroyJoint(JointHandle joint) {
  impl_->DestroyJoint(joint);
}
bool PhysicsWorld::IsValid(JointHandle joint) const {
  return impl_->Find(joint) != nullptr;
}
bool PhysicsWorld::IsJointBroken(JointHandle joint) const {
  const JointRec* j = impl_->Find(joint);
  return !j || j->broken;
}

void PhysicsWorld::Step(float dt) {
  impl_->Step(dt);
}
const std::vector<ContactBegin>& PhysicsWorld::ContactBegins() const {
  return impl_->begins;
}
const std::vector<JointHandle>& PhysicsWorld::BrokenJoints() const {
  return impl_->brokenJoints;
}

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
  return Sweep(*impl_, sphere, origin, glm::quat(1, 0, 0, 0),
               direction / len * std::min(maxDistance, 1e4f), layerMask,
               impl_->TriggersHit(triggers), {}, false);
}
std::vector<ColliderHandle> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius,
                                                        uint32_t layerMask,
                                                        QueryTriggerInteraction triggers) const {
  std::vector<ColliderHandle> out;
  if (!(radius >= 0.0f)) return out;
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
  btCapsuleShape capsule(radius, std::max(height - 2.0f * radius, 0.0f));
  return Sweep(*impl_, capsule, from, rotation, motion, layerMask, false, ignoreBody, true);
}
std::vector<PhysicsWorld::Penetration> PhysicsWorld::CapsulePenetrations(
    glm::vec3 center, glm::quat rotation, float radius, float height, uint32_t layerMask,
    BodyHandle ignoreBody, float tolerance) const {
  btCapsuleShape capsule(radius, std::max(height - 2.0f * radius, 0.0f));
  return Overlaps(*impl_, capsule, MakeTransform(center, rotation), layerMask, false, ignoreBody,
                  tolerance);
}

PhysicsWorld::Statistics PhysicsWorld::Stats() const {
  Statistics stats;
  stats.narrowphasePairs = impl_->narrowphaseTests - impl_->narrowphase.carried;
  stats.carriedPairs = impl_->narrowphase.carried;
  stats.touchingPairs = static_cast<int>(impl_->touching.size());
  return stats;
}

int PhysicsWorld::BodyCount() const {
  return static_cast<int>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                                        [](const BodyRec& b) { return b.alive; }));
}
int PhysicsWorld::ColliderCount() const {
  return static_cast<int>(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                                        [](const ColliderRec& c) { return c.alive; }));
}
int PhysicsWorld::AwakeBodyCount() const {
  return static_cast<int>(
      std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](const BodyRec& b) {
        return b.alive && !b.kinematic && b.rb->getActivationState() != ISLAND_SLEEPING;
      }));
}

#undef VELMORA_BODY
#undef VELMORA_COLLIDER

}  // namespace velmora::engine
