// Sleeping and simulation islands of the physics world's Bullet world (see DynamicsWorld in
// internal/world_records.h for the rules and their reasons).

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/world/internal/world_records.h"

namespace velmora::engine::detail {

namespace {

bool Moving(const btCollisionObject* o) {
  return o->getActivationState() == ACTIVE_TAG;
}

// Whether a touching pair of dynamic bodies shares an island this step.
bool Links(const btCollisionObject* a, const btCollisionObject* b) {
  if (a->isActive() && b->isActive()) return true;
  // One side sleeps: it is reached only by a body in motion. A body that was woken and has not
  // moved does not pass the wake on, so a landing piece wakes what it pushes, not the whole pile.
  return Moving(a) || Moving(b);
}

}  // namespace

void DynamicsWorld::calculateSimulationIslands() {
  btSimulationIslandManager& islands = *getSimulationIslandManager();
  btCollisionObjectArray& objects = getCollisionObjectArray();
  int count = 0;
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* o = objects[i];
    if (!o->isStaticOrKinematicObject()) o->setIslandTag(count++);
    o->setCompanionId(-1);
    o->setHitFraction(1.0f);
  }
  islands.initUnionFind(count);
  btUnionFind& unions = islands.getUnionFind();
  btDispatcher& dispatcher = *getDispatcher();
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    // A moving kinematic body wakes what it touches, as in Bullet (which does it later in the
    // step, too late for a body held static below).
    for (auto [k, other] : {std::pair(a, b), std::pair(b, a)})
      if (k->isKinematicObject() && k->getActivationState() != ISLAND_SLEEPING &&
          k->hasContactResponse() && !other->isStaticOrKinematicObject())
        const_cast<btCollisionObject*>(other)->activate();
    if (a->mergesSimulationIslands() && b->mergesSimulationIslands() && Links(a, b))
      unions.unite(a->getIslandTag(), b->getIslandTag());
  }
  for (int i = 0; i < m_constraints.size(); ++i) {
    const btTypedConstraint* c = m_constraints[i];
    if (!c->isEnabled()) continue;
    const btRigidBody& a = c->getRigidBodyA();
    const btRigidBody& b = c->getRigidBodyB();
    if (!a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject())
      unions.unite(a.getIslandTag(), b.getIslandTag());
  }
  islands.storeIslandActivationState(this);

  // Islands with an awake member are simulated (and their sleeping members woken by Bullet's
  // island pass); a sleeping body in no such island is held static for the solve, so that awake
  // bodies resting against it lean on it as on the ground instead of pushing a body that does not
  // move.
  islandAwake_.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* o = objects[i];
    if (o->getIslandTag() >= 0 && o->isActive()) islandAwake_[o->getIslandTag()] = 1;
  }
  held_.clear();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getIslandTag() >= 0 && body->getActivationState() == ISLAND_SLEEPING &&
        !islandAwake_[body->getIslandTag()])
      held_.push_back(Held{body});
  }
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  // Static for the solve: no mass (the solver then gives it its fixed body; a dynamic body outside
  // the island being solved is not something it handles), and no island tag, so that its contacts
  // go to the island of the awake body (Bullet files a contact under its first body's island unless
  // that one has none). Its own island is asleep either way, so nothing else of it changes.
  for (Held& h : held_) {
    h.mass = h.body->getMass();
    h.inertia = h.body->getLocalInertia();
    h.body->setMassProps(0.0f, btVector3(0, 0, 0));
    h.body->setIslandTag(-1);
  }
  btDiscreteDynamicsWorld::solveConstraints(info);
  for (const Held& h : held_) h.body->setMassProps(h.mass, h.inertia);
  held_.clear();
}

// Bullet's rule (a body rests once slower than its thresholds for the rest time; it sleeps when its
// whole island does, which the island pass decides), with this world's rest time in place of
// Bullet's global one.
void DynamicsWorld::updateActivationState(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body) continue;
    body->updateDeactivation(timeStep);
    const int state = body->getActivationState();
    const bool wantsSleep = state != DISABLE_DEACTIVATION && restTime > 0.0f &&
                            (state == ISLAND_SLEEPING || state == WANTS_DEACTIVATION ||
                             body->getDeactivationTime() > restTime);
    if (!wantsSleep) {
      if (state != DISABLE_DEACTIVATION) body->setActivationState(ACTIVE_TAG);
      continue;
    }
    if (body->isStaticOrKinematicObject()) {
      body->setActivationState(ISLAND_SLEEPING);
      continue;
    }
    if (state == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
    if (body->getActivationState() == ISLAND_SLEEPING) {
      body->setAngularVelocity(btVector3(0, 0, 0));
      body->setLinearVelocity(btVector3(0, 0, 0));
    }
  }
}

}  // namespace velmora::engine::detail
