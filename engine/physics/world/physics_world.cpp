/*
 * Builds the Bullet world, advances it one step at a time and reports counts about it. A step
 * first turns what callers queued on the bodies (move targets, accelerations, velocity changes)
 * into transforms and velocities, then lets Bullet collide and solve, and finally limits spin,
 * retires broken joints and collects contacts. Queued input is therefore consumed before Bullet
 * runs, and results are read only after it. The public calls at the end forward to the
 * implementation or read its records.
 */
#include "engine/physics/world/physics_world.h"

// The world: construction, the step and statistics.

#include <algorithm>
#include <cmath>

#include "engine/physics/world/internal/world_records.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

using namespace detail;

namespace {

// The material callbacks are Bullet globals, called for every new contact point of any world.
// They are stateless (they read the materials stored on the two objects), so every world sets the
// same pair; each sets them again before its step in case other code in the process replaced them.
void ClaimMaterialCallbacks() {
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

}  // namespace

btDefaultCollisionConstructionInfo PhysicsWorld::Impl::ConfigurationInfo() {
  btDefaultCollisionConstructionInfo info;
  // Room in Bullet's algorithm pool for the cached convex algorithm.
  info.m_customCollisionAlgorithmMaxElementSize =
      static_cast<int>(sizeof(detail::CachedConvexAlgorithm));
  return info;
}

PhysicsWorld::Impl::Impl(const PhysicsWorldSettings& s) : settings(s) {
  layerMasks.fill(kAllLayers);
  world = std::make_unique<DynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
  // A negative sleep time becomes zero, and with zero DynamicsWorld::updateActivationState never
  // lets a body come to rest.
  world->restTime = std::max(settings.sleepTime, 0.0f);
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
  // Bullet looks algorithms up by ordered type pair, so hull against box and box against hull are
  // registered separately.
  for (int a : {CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE})
    for (int b : {CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE})
      if (detail::CachedConvexAlgorithm::Handles(a, b))
        dispatcher.registerCollisionCreateFunc(a, b, &cachedConvex);
  world->getPairCache()->setOverlapFilterCallback(&filter);
  // The pair cache reports added and removed pairs to this callback, which keeps the partner lists
  // of pairIndex in step with it.
  world->getPairCache()->setInternalGhostPairCallback(&pairIndex);
  btContactSolverInfo& info = world->getSolverInfo();
  info.m_numIterations = std::max(1, settings.solverIterations);
  info.m_restitutionVelocityThreshold = settings.bounceThreshold;
  info.m_solverMode |= SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
}

// Bullet holds raw pointers to all of these. Constraints go first because they refer to the rigid
// bodies, and everything leaves the world before the records that own it are freed.
PhysicsWorld::Impl::~Impl() {
  for (JointRec& j : joints)
    if (j.alive && j.constraint) world->removeConstraint(j.constraint.get());
  for (ColliderRec& c : colliders)
    if (c.alive && c.object) world->removeCollisionObject(c.object.get());
  for (BodyRec& b : bodies)
    if (b.alive && b.rb) world->removeRigidBody(b.rb.get());
}

PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::Checked(BodyHandle h) const {
  const BodyRec* b = Find(h);
  VELMORA_ASSERT(b, "physics: stale or unset body handle");
  return const_cast<BodyRec*>(b);
}
PhysicsWorld::Impl::ColliderRec* PhysicsWorld::Impl::Checked(ColliderHandle h) const {
  const ColliderRec* c = Find(h);
  VELMORA_ASSERT(c, "physics: stale or unset collider handle");
  return const_cast<ColliderRec*>(c);
}

void PhysicsWorld::Impl::Step(float dt) {
  VELMORA_ASSERT(dt > 0.0f, "Step: the step must be positive");
  // Written as a negation so that a NaN step is refused as well as zero and negative ones.
  if (!(dt > 0.0f)) return;
  for (BodyRec& b : bodies) {
    if (!b.alive) continue;
    if (b.kinematic) b.impactVelocity = glm::vec3(0.0f);
    if (b.moveTarget) {
      if (b.kinematic) {
        // The velocity the move implies, taken before the transform changes: a target 0.1 m away
        // with a step of 0.02 s gives 5 m/s. Without a target it stays at the zero set above.
        b.impactVelocity = (b.moveTarget->position - BodyPose(b).position) / dt;
        // Bullet derives the kinematic velocity from the previous and this transform.
        b.rb->setWorldTransform(BodyTransformFor(b, *b.moveTarget));
      } else {
        // A dynamic body jumps to its target and keeps its velocity, so the jump does not count as
        // impact speed. The interpolation transform is set too, or the predicted pose would stay
        // at the old place.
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
    // Accelerations scale with the step, velocity changes do not: 10 m/s^2 over 0.02 s plus a
    // change of 1 m/s adds 1.2 m/s. A factor of zero on an axis drops what was added there.
    v += (b.linearAcceleration * dt + b.linearVelocityChange) * linearFactor;
    w += (b.angularAcceleration * dt + b.angularVelocityChange) * angularFactor;
    // Dividing keeps the factor between 0 and 1 for any drag from zero up: drag 5 at 0.02 s gives
    // 1 / 1.1, about 0.91. Multiplying by 1 - dt * drag would reverse the motion once drag passed
    // 50.
    v *= 1.0f / (1.0f + dt * b.drag);
    w *= 1.0f / (1.0f + dt * b.angularDrag);
    // Cleared so that each queued push acts in one step only.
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
  // Bullet compares an impulse with a single threshold, so the smaller limit is used and
  // multiplied by the step: limits of 500 and 100 at 0.02 s give 2. It is set again every step
  // because dt may differ. Joints with both limits infinite are skipped.
  for (JointRec& j : joints)
    if (j.alive && j.constraint && std::isfinite(std::min(j.breakForce, j.breakTorque)))
      j.constraint->setBreakingImpulseThreshold(std::min(j.breakForce, j.breakTorque) * dt);

  narrowphaseTests = 0;
  narrowphase = {};
  ClaimMaterialCallbacks();
  MarkLiveObjects();
  dispatcher.dispatched = false;
  // At most one substep, as long as dt itself, so Bullet neither splits the step nor carries time
  // over to the next call.
  world->stepSimulation(dt, 1, dt);

  for (BodyRec& b : bodies) {
    if (!b.alive || b.kinematic) continue;
    const btVector3 w = b.rb->getAngularVelocity();
    const float speed = w.length();
    // Scaling the whole vector keeps the spin axis: 14 rad/s with a limit of 7 is halved.
    if (speed > b.maxAngularVelocity && speed > 0.0f)
      b.rb->setAngularVelocity(w * (b.maxAngularVelocity / speed));
  }
  brokenJoints.clear();
  for (JointRec& j : joints) {
    // Bullet disables a constraint whose impulse passed its threshold, which is how a break shows
    // here. The record stays alive with the broken flag, so its handle still resolves and
    // RebuildJoint will not bring the constraint back.
    if (j.alive && j.constraint && !j.broken && !j.constraint->isEnabled()) {
      j.broken = true;
      world->removeConstraint(j.constraint.get());
      j.constraint.reset();
      brokenJoints.push_back(JointHandle{static_cast<uint32_t>(&j - joints.data()), j.generation});
    }
  }
  CollectContacts();
}

// ------------------------------------------------------------------------------------------------
// Public calls

PhysicsWorld::PhysicsWorld(const PhysicsWorldSettings& settings)
    : impl_(std::make_unique<Impl>(settings)) {}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsWorldSettings& PhysicsWorld::Settings() const {
  return impl_->settings;
}
void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  impl_->settings.gravity = gravity;
  impl_->world->setGravity(ToBt(gravity));
  // Bodies are woken because one asleep under the old gravity would otherwise not respond to the
  // new one.
  for (BodyRec& b : impl_->bodies)
    if (b.alive) {
      impl_->ApplyGravity(b);
      if (!b.kinematic) b.rb->activate(true);
    }
}
void PhysicsWorld::SetQueriesHitTriggers(bool on) {
  impl_->settings.queriesHitTriggers = on;
}

void PhysicsWorld::Step(float dt) {
  impl_->Step(dt);
}

PhysicsWorld::Statistics PhysicsWorld::Stats() const {
  Statistics stats;
  // Carried pairs are taken out of the test count so the two figures do not overlap: 100 tests
  // with 80 carried give 20. Both counters restart with each step.
  stats.narrowphasePairs = impl_->narrowphaseTests - impl_->narrowphase.carried;
  stats.carriedPairs = impl_->narrowphase.carried;
  stats.touchingPairs = static_cast<int>(impl_->touching.size());
  stats.broadphasePairs = impl_->world->getPairCache()->getNumOverlappingPairs();
  stats.visitedPairs = static_cast<int>(impl_->dispatcher.awakePairs.size());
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
// A body that has rested but is not yet asleep still counts as awake; kinematic bodies are left
// out.
int PhysicsWorld::AwakeBodyCount() const {
  return static_cast<int>(
      std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](const BodyRec& b) {
        return b.alive && !b.kinematic && b.rb->getActivationState() != ISLAND_SLEEPING;
      }));
}

}  // namespace velmora::engine
