// Sleeping and simulation islands of the physics world's Bullet world (see DynamicsWorld in
// internal/world_records.h for the rules and their reasons).

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/world/internal/world_records.h"

namespace velmora::engine::detail {

namespace {

// Live: in motion, or woken or moving less than the rest time ago (Bullet's ACTIVE_TAG lasts until
// the body has rested for the rest time). A rested body (WANTS_DEACTIVATION after that, or asleep)
// sleeps unless something live reaches it.
bool Live(const btCollisionObject* o) {
  const int state = o->getActivationState();
  return state == ACTIVE_TAG || state == DISABLE_DEACTIVATION;
}

// What a touching pair of dynamic bodies, one live and one rested, does to the rested one.
enum class Reach { None, Pushes, Carries };

Reach LiveReaches(const btPersistentManifold& m, const btCollisionObject* live) {
  const auto* mover = static_cast<const btRigidBody*>(live);
  const btCollisionObject* resting = m.getBody0() == live ? m.getBody1() : m.getBody0();
  const bool restingIs0 = resting == m.getBody0();
  const btScalar threshold = static_cast<const btRigidBody*>(resting)->getLinearSleepingThreshold();
  Reach reach = Reach::None;
  for (int i = 0; i < m.getNumContacts(); ++i) {
    const btManifoldPoint& p = m.getContactPoint(i);
    // normalWorldOnB points from body 1 to body 0: up from the lower body when the rested body
    // lies on top. A rested body whose support moves must follow it, however slowly, or it would
    // be left hanging when the support slides or falls away.
    const btScalar up = restingIs0 ? p.m_normalWorldOnB.y() : -p.m_normalWorldOnB.y();
    if (up > btScalar(0.5)) return Reach::Carries;
    // Otherwise only a body that meets it fast enough to set it moving wakes it: a piece resting
    // against or on top of a sleeping one leans on it as on the ground, and a slow slide past it
    // does not wake it.
    const btVector3 at = restingIs0 ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
    const btVector3 v = mover->getVelocityInLocalPoint(at - mover->getCenterOfMassPosition());
    if (v.length2() > threshold * threshold) reach = Reach::Pushes;
  }
  return reach;
}

}  // namespace

// Islands are built in two passes over the touching pairs. The first unites touching live bodies
// and the rested bodies that a moving one meets fast enough; the second lets the wake climb: a
// rested body that lies on a body of an awake island joins it, and so on up a stack, until no
// support below anything rested moves. Pairs of rested bodies never unite, so that everything that
// settled sleeps at once, in the small groups that still move, instead of waiting for the last
// body of a large touching cluster.
void DynamicsWorld::calculateSimulationIslands() {
  btSimulationIslandManager& islands = *getSimulationIslandManager();
  btCollisionObjectArray& objects = getCollisionObjectArray();
  int count = 0;
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* o = objects[i];
    if (!o->isStaticOrKinematicObject()) {
      o->setIslandTag(count++);
      // Woken by Bullet's island pass (to WANTS_DEACTIVATION, its rest time cleared): Bullet
      // would put an island of such bodies straight back to sleep, but a woken body may have lost
      // its support and be starting to fall, still slower than its thresholds. It stays live for a
      // short while, long enough for a fall to pass the thresholds (0.5 m/s takes 0.05 s), not
      // for the whole rest time: a woken body that does not start moving soon rests again and no
      // longer holds the bodies it touches awake in its island.
      if (o->getActivationState() == WANTS_DEACTIVATION && o->getDeactivationTime() < restTime) {
        o->setActivationState(ACTIVE_TAG);
        const btScalar wokenLife = std::min(restTime, btScalar(0.12));
        o->setDeactivationTime(std::max(o->getDeactivationTime(), restTime - wokenLife));
      }
    }
    o->setCompanionId(-1);
    o->setHitFraction(1.0f);
  }
  islands.initUnionFind(count);
  btUnionFind& unions = islands.getUnionFind();
  btDispatcher& dispatcher = *getDispatcher();
  carried_.clear();
  edges_.clear();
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
    if (!a->mergesSimulationIslands() || !b->mergesSimulationIslands()) continue;
    // Both dynamic and with contact response from here on.
    const bool aLive = Live(a), bLive = Live(b);
    if (aLive && bLive) {
      // The solver needs touching bodies that both move in one island.
      unions.unite(a->getIslandTag(), b->getIslandTag());
    } else if (aLive || bLive) {
      switch (LiveReaches(*m, aLive ? a : b)) {
        case Reach::None: edges_.push_back(m); break;
        case Reach::Pushes: unions.unite(a->getIslandTag(), b->getIslandTag()); break;
        case Reach::Carries: carried_.push_back(m); break;
      }
    } else {
      // Two rested bodies: one may still carry the other once the first is found in motion.
      carried_.push_back(m);
    }
  }
  for (int i = 0; i < m_constraints.size(); ++i) {
    const btTypedConstraint* c = m_constraints[i];
    if (!c->isEnabled()) continue;
    const btRigidBody& a = c->getRigidBodyA();
    const btRigidBody& b = c->getRigidBodyB();
    if (!a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject())
      unions.unite(a.getIslandTag(), b.getIslandTag());
  }

  // An island is awake when a body of it is live. Its root in the union-find carries the flag.
  islandAwake_.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* o = objects[i];
    if (o->getIslandTag() >= 0 && Live(o)) islandAwake_[unions.find(o->getIslandTag())] = 1;
  }
  auto awake = [&](const btCollisionObject* o) {
    return islandAwake_[unions.find(o->getIslandTag())] != 0;
  };
  // Let the wake climb the stacks on awake islands. Each pass takes at least one layer; a pile is
  // a few layers deep, and a pass that unites nothing ends it.
  for (bool grew = true; grew;) {
    grew = false;
    for (const btPersistentManifold* m : carried_) {
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      const bool aAwake = awake(a), bAwake = awake(b);
      if (aAwake == bAwake) continue;
      const btCollisionObject* upper = aAwake ? b : a;
      bool onTop = false;
      for (int i = 0; i < m->getNumContacts() && !onTop; ++i) {
        const btScalar up = m->getContactPoint(i).m_normalWorldOnB.y();
        onTop = (upper == a ? up : -up) > btScalar(0.5);
      }
      if (!onTop) continue;
      unions.unite(a->getIslandTag(), b->getIslandTag());
      islandAwake_[unions.find(a->getIslandTag())] = 1;
      grew = true;
    }
  }
  std::vector<char> rootAwake(islandAwake_);
  islands.storeIslandActivationState(this);
  // storeIslandActivationState renumbers each body's tag to its island's root.
  islandAwake_.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* o = objects[i];
    if (o->getIslandTag() >= 0 && rootAwake[o->getIslandTag()]) islandAwake_[o->getIslandTag()] = 1;
  }

  // A rested body in no awake island sleeps now (Bullet would put the island to sleep in this
  // step's island pass anyway, but after filing its contacts under it); a sleeping body in no awake
  // island is held static for the solve, so that awake bodies resting against it lean on it as on
  // the ground instead of pushing a body that does not move.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getIslandTag() < 0 || islandAwake_[body->getIslandTag()]) continue;
    if (body->getActivationState() == WANTS_DEACTIVATION) {  // rested: it is not live
      body->setActivationState(ISLAND_SLEEPING);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  // Only the sleeping bodies that touch an awake island need holding (the rest of a settled pile
  // is not in any solve); they are among the pairs of a live and a rested body left apart above,
  // and the stacked pairs whose lower body stayed asleep.
  held_.clear();
  auto hold = [&](const btCollisionObject* o) {
    if (o->getIslandTag() >= 0 && !islandAwake_[o->getIslandTag()] &&
        o->getActivationState() == ISLAND_SLEEPING)
      held_.push_back(Held{static_cast<btRigidBody*>(const_cast<btCollisionObject*>(o))});
  };
  for (const auto* list : {&edges_, &carried_})
    for (const btPersistentManifold* m : *list) {
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      const bool aAwake = islandAwake_[a->getIslandTag()] != 0;
      if (aAwake == (islandAwake_[b->getIslandTag()] != 0)) continue;
      hold(aAwake ? b : a);
    }
  std::sort(held_.begin(), held_.end(),
            [](const Held& x, const Held& y) { return x.body < y.body; });
  held_.erase(std::unique(held_.begin(), held_.end(),
                          [](const Held& x, const Held& y) { return x.body == y.body; }),
              held_.end());
}

// Bullet damps and predicts the motion of every dynamic body, asleep or not; a sleeping body has no
// velocity, so its prediction is where it lies. Most bodies of a pile sleep.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    if (body->getActivationState() == ISLAND_SLEEPING) {
      body->setInterpolationWorldTransform(body->getWorldTransform());
      continue;
    }
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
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
