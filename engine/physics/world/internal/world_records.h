#pragma once
// The physics world's records and look-ups, shared by its source files: bodies.cpp, colliders.cpp,
// joints.cpp, contacts.cpp (pair filter, near callback, contact collection, materials),
// queries.cpp and physics_world.cpp (construction, step, statistics).
//
// Records live in tables indexed by handle; a slot's generation tells a live record from a stale
// handle. Bullet objects carry their owner in two user indices (ObjectKind and table index) and
// their material combine modes in the third.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/world/internal/cached_convex_algorithm.h"
#include "engine/physics/world/internal/collision_shape.h"
#include "engine/physics/world/internal/pair_index.h"
#include "engine/physics/world/physics_world.h"

namespace velmora::engine::detail {

inline btVector3 ToBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(glm::quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform MakeTransform(glm::vec3 p, glm::quat q) {
  return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

// What a Bullet object's second user index says it belongs to; the first is the table index.
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindCollider = 2, kKindQuery = 3 };

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
inline Pose Compose(const Pose& parent, const Pose& local) {
  return Pose{parent.position + parent.rotation * local.position, parent.rotation * local.rotation};
}
inline Pose Relative(const Pose& parent, const Pose& world) {
  const glm::quat inv = glm::inverse(parent.rotation);
  return Pose{inv * (world.position - parent.position), glm::normalize(inv * world.rotation)};
}

// Friction, restitution and the combine modes onto a Bullet object (contacts.cpp).
void ApplyMaterial(btCollisionObject& object, const PhysicMaterialProperties& m);
// The combining callbacks Bullet calls for every new contact point (contacts.cpp).
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b);
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b);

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

// A fresh record in a free slot (or a new one), with the slot's next generation.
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

// Bullet's dynamics world with its sleeping and islands made local (islands.cpp).
//
// - Rest time: Bullet judges rest against a process-wide global (gDeactivationTime), so two worlds
//   in one process with different settings would sleep by whichever set it last; this world does
//   the same per-body judgement with its own.
// - Islands: Bullet unites every pair of bodies whose bounding boxes overlap, so a floor covered in
//   resting pieces is one island that wakes whole when anything lands on it. Here two bodies share
//   an island only while they touch (a manifold with points) and one of them is awake; a sleeping
//   body joins only when a moving body (not one merely woken and still at rest) touches it. A
//   sleeping body next to an awake island is held static for that island's solve.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  float restTime = 0.5f;  // seconds at rest before a body may sleep; 0: never

  void solveConstraints(btContactSolverInfo& info) override;

 protected:
  void calculateSimulationIslands() override;
  void updateActivationState(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar timeStep) override;

 private:
  // Sleeping bodies outside every awake island, held static during the solve of this step.
  struct Held {
    btRigidBody* body = nullptr;
    btScalar mass = 0;
    btVector3 inertia{0, 0, 0};
  };
  std::vector<Held> held_;
  std::vector<char> islandAwake_;
  // Touching pairs that unite only if the lower body turns out to be in an awake island.
  std::vector<const btPersistentManifold*> carried_;
  // Touching pairs of a live and a rested body that did not unite.
  std::vector<const btPersistentManifold*> edges_;
};

}  // namespace velmora::engine::detail

namespace velmora::engine {

struct PhysicsWorld::Impl {
  using BodyRec = detail::BodyRec;
  using ColliderRec = detail::ColliderRec;
  using JointRec = detail::JointRec;
  using Pose = detail::Pose;

  // Decides which broadphase pairs reach the narrowphase (see the header's model).
  struct PairFilter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl->NeedsPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                             static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };
  // Knows its world, for the near callback; visits the pairs of awake objects only (contacts.cpp).
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    const Impl* impl = nullptr;
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
    std::vector<btBroadphasePair*> awakePairs;  // this step's, reused
    std::vector<const btPersistentManifold*> awakeManifolds;  // of the awake pairs, this step
    bool dispatched = false;  // the near phase ran in this step
  };

  static btDefaultCollisionConstructionInfo ConfigurationInfo();

  PhysicsWorldSettings settings;
  std::array<uint32_t, 32> layerMasks{};

  btDefaultCollisionConfiguration configuration{ConfigurationInfo()};
  Dispatcher dispatcher{&configuration};
  detail::PairIndex pairIndex;  // before the broadphase, whose pair cache reports to it
  btDbvtBroadphase broadphase;
  btGjkEpaPenetrationDepthSolver penetrationSolver;
  detail::CachedConvexAlgorithm::CreateFunc cachedConvex;
  detail::NarrowphaseCounters narrowphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<detail::DynamicsWorld> world;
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
  std::vector<ContactEnd> ends;
  std::vector<char> bodyLive, colliderLive;  // by table index, see MarkLiveObjects
  std::vector<JointHandle> brokenJoints;
  mutable int narrowphaseTests = 0;  // pairs sent to the narrowphase in the last step

  explicit Impl(const PhysicsWorldSettings& s);
  ~Impl();

  // --- look-ups -------------------------------------------------------------------------------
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
  // The record a public call names; a stale or unset handle is a caller's error (asserts in debug
  // builds, null otherwise so that the call returns a neutral value).
  BodyRec* Checked(BodyHandle h) const;
  ColliderRec* Checked(ColliderHandle h) const;

  BodyHandle HandleOf(const BodyRec& b) const {
    return BodyHandle{static_cast<uint32_t>(&b - bodies.data()), b.generation};
  }
  ColliderHandle HandleOf(const ColliderRec& c) const {
    return ColliderHandle{static_cast<uint32_t>(&c - colliders.data()), c.generation};
  }
  // Which collider of a Bullet object a contact or hit belongs to; `child` is the compound child
  // index Bullet reports for the object (ignored for single shapes).
  ColliderHandle ColliderOf(const btCollisionObject* o, int child) const {
    if (o->getUserIndex2() == detail::kKindCollider) {
      const ColliderRec& c = colliders[static_cast<size_t>(o->getUserIndex())];
      return HandleOf(c);
    }
    if (o->getUserIndex2() == detail::kKindBody) {
      const BodyRec& b = bodies[static_cast<size_t>(o->getUserIndex())];
      if (b.solids.empty()) return {};
      if (b.compound && child >= 0 && static_cast<size_t>(child) < b.solids.size())
        return b.solids[child];
      return b.solids.front();
    }
    return {};
  }

  // --- poses ----------------------------------------------------------------------------------
  Pose BodyPose(const BodyRec& b) const {
    const btTransform& t = b.rb->getWorldTransform();
    const glm::quat q = detail::ToGlm(t.getRotation());
    return Pose{detail::ToGlm(t.getOrigin()) - q * b.com, q};
  }
  btTransform BodyTransformFor(const BodyRec& b, const Pose& objectPose) const {
    return detail::MakeTransform(objectPose.position + objectPose.rotation * b.com,
                                 objectPose.rotation);
  }
  Pose ColliderWorldPose(const ColliderRec& c) const {
    if (c.body.IsSet()) {
      if (const BodyRec* b = Find(c.body)) return detail::Compose(BodyPose(*b), c.pose);
    }
    return c.pose;
  }
  btTransform ColliderObjectTransform(const ColliderRec& c) const {
    const Pose world = ColliderWorldPose(c);
    return detail::MakeTransform(world.position + world.rotation * c.built.centroid,
                                 world.rotation);
  }

  // --- pair filter and near callback (contacts.cpp) -------------------------------------------
  struct ObjectInfo {
    const BodyRec* body = nullptr;
    bool dynamic = false;
    bool trigger = false;
    int layer = 0;
  };
  ObjectInfo Classify(const btCollisionObject* o) const;
  bool NeedsPair(const btCollisionObject* a, const btCollisionObject* b) const;
  struct Bounds {
    float radius = 0.0f;  // 0: unknown, no early out
    glm::vec3 boxCentre{0.0f};
    glm::vec3 boxHalf{0.0f};
  };
  Bounds BoundsOf(const btCollisionObject* o) const;
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                           const btDispatcherInfo& info);
  // Re-adds an object so that the filter is asked again about all its pairs.
  void Refilter(btCollisionObject* o);
  void RefilterAll();

  // --- contacts (contacts.cpp) ----------------------------------------------------------------
  // Which objects are awake as the step begins, i.e. take part in its narrowphase.
  void MarkLiveObjects();
  bool WasLive(const btCollisionObject* o) const;
  bool WasLive(ColliderHandle h) const;
  void CollectContacts();
  glm::vec3 ImpactVelocityOf(ColliderHandle h) const;
  bool IsTriggerCollider(ColliderHandle h) const;

  // --- bodies (bodies.cpp) --------------------------------------------------------------------
  BodyHandle CreateBody(const BodyDef& def);
  void DestroyBody(BodyHandle h);
  // Gives the body the shape, centre of mass and mass properties of its solid colliders.
  void RebuildBody(BodyRec& b);
  void ApplyGravity(BodyRec& b);
  void ReapplyMassAndMode(BodyRec& b);
  void ApplyMassAndMode(BodyRec& b);
  void SetPose(BodyRec& b, const Pose& pose);
  glm::vec3 InverseInertiaTimes(const BodyRec& b, glm::vec3 torque) const;
  void AddForce(BodyRec& b, glm::vec3 force, ForceMode mode);
  void AddTorque(BodyRec& b, glm::vec3 torque, ForceMode mode);
  void AddForceAtPosition(BodyRec& b, glm::vec3 force, glm::vec3 position, ForceMode mode);
  glm::vec3 ClosestPointOnBody(const BodyRec& b, glm::vec3 point) const;
  void AddExplosionForce(BodyRec& b, float force, glm::vec3 position, float radius, float upwards,
                         ForceMode mode);

  // --- colliders (colliders.cpp) --------------------------------------------------------------
  bool WantsOwnObject(const ColliderRec& c) const { return c.trigger || !c.body.IsSet(); }
  void EnsureOwnObject(ColliderRec& c);
  void SyncOwnObject(ColliderRec& c);
  ColliderHandle CreateCollider(const ColliderDef& def);
  void LinkToBody(ColliderRec& c, BodyRec& b);
  void UnlinkFromBody(ColliderRec& c);
  void DestroyCollider(ColliderHandle h);
  // Re-homes a collider after a change of its shape, trigger flag or body.
  void Reattach(ColliderRec& c, BodyHandle target);
  glm::vec3 ClosestPoint(const ColliderRec& c, glm::vec3 point) const;

  // --- joints (joints.cpp) --------------------------------------------------------------------
  JointHandle CreateFixedJoint(BodyHandle ha, BodyHandle hb, float breakForce, float breakTorque);
  void RebuildJoint(JointRec& j);
  void DestroyJoint(JointHandle h);

  // --- step (physics_world.cpp) ---------------------------------------------------------------
  void Step(float dt);

  // --- queries (queries.cpp) ------------------------------------------------------------------
  bool TriggersHit(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && settings.queriesHitTriggers);
  }
  // Whether a collider takes part in a query on `mask`.
  bool QueryAccepts(ColliderHandle h, uint32_t mask, bool triggers,
                    BodyHandle ignoreBody = {}) const;
  WorldHit MakeHit(ColliderHandle h, glm::vec3 point, glm::vec3 normal, float distance) const;
  std::vector<WorldHit> Ray(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t mask,
                            QueryTriggerInteraction q, bool all) const;
};

}  // namespace velmora::engine
