/*
 * Keeps a Bullet rigid body in step with a record of its settings, attached colliders and pending
 * forces. Bullet puts a body's origin at its centre of mass, while callers speak of the object's
 * pose, so poses are converted between the two on the way in and out. RebuildBody is the centre of
 * this: it derives shape, centre of mass and inertia from the solid colliders and must run
 * whenever these change. Forces are not given to Bullet here but summed in the record for the next
 * step. The public calls resolve the handle, return a neutral value or do nothing when that fails,
 * and otherwise work on the record.
 */
#include "engine/physics/world/physics_world.h"

// Bodies: creation, shape and mass from their solid colliders, poses, velocities and forces.

#include <algorithm>
#include <cmath>

#include "engine/physics/world/internal/world_records.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

using namespace detail;

// --- bodies ---------------------------------------------------------------------------------
BodyHandle PhysicsWorld::Impl::CreateBody(const BodyDef& def) {
  const BodyHandle h = AllocateSlot<BodyRec, BodyHandle>(bodies, freeBodies);
  BodyRec& b = bodies[h.index];
  // The floor keeps the 1 / mass in AddForce finite: a mass of 0 becomes 1e-7, with an inverse of
  // 1e7.
  b.mass = std::max(def.mass, 1e-7f);
  b.drag = std::max(def.drag, 0.0f);
  b.angularDrag = std::max(def.angularDrag, 0.0f);
  b.maxAngularVelocity = std::max(def.maxAngularVelocity, 0.0f);
  b.useGravity = def.useGravity;
  b.kinematic = def.isKinematic;
  b.constraints = def.constraints;
  b.userData = def.userData;
  // Bullet needs a shape even before a solid collider is attached. The record owns this one, and
  // RebuildBody returns to it when the last solid leaves.
  b.empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.empty.get(), btVector3(1, 1, 1));
  b.rb = std::make_unique<btRigidBody>(info);
  // Slot and kind travel with the Bullet object, so it can be traced back to its record.
  b.rb->setUserIndex(static_cast<int>(h.index));
  b.rb->setUserIndex2(kKindBody);
  // Bullet would otherwise overwrite the body's gravity with the world's when it is added, undoing
  // a useGravity of false.
  b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.rb->setSleepingThresholds(settings.sleepLinearSpeed, settings.sleepAngularSpeed);
  // The pose has to be set before RebuildBody, which reads it back from the rigid body.
  b.rb->setWorldTransform(MakeTransform(def.position, def.rotation));
  b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
  ApplyMaterial(*b.rb, PhysicMaterialProperties{});
  RebuildBody(b);  // enters the world there
  return h;
}

void PhysicsWorld::Impl::DestroyBody(BodyHandle h) {
  BodyRec* b = Find(h);
  VELMORA_ASSERT(b, "DestroyBody: stale body handle");
  if (!b) return;
  // Joints go first, as their constraints refer to this rigid body. The loop runs over a copy
  // because destroying a joint can change b->joints.
  for (JointHandle j : std::vector<JointHandle>(b->joints)) DestroyJoint(j);
  // Pose and collider lists are taken while the rigid body exists; both are needed after it is
  // gone.
  const Pose pose = BodyPose(*b);
  std::vector<ColliderHandle> attached = b->solids;
  attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
  // Order matters: out of the world, then the rigid body, then the compound shape it points to.
  world->removeRigidBody(b->rb.get());
  b->rb.reset();
  b->compound.reset();
  b->alive = false;
  freeBodies.push_back(h.index);
  for (ColliderHandle ch : attached) {
    ColliderRec* c = Find(ch);
    if (!c) continue;
    c->body = {};
    // A collider's pose is relative to its body while attached and becomes a world pose here, so
    // it stays where it was. A body at (10, 0, 0) without rotation and a collider at (1, 0, 0)
    // give (11, 0, 0).
    c->pose = Compose(pose, c->pose);
    // No longer part of a body's shape, the collider needs a collision object of its own to stay
    // in the world.
    EnsureOwnObject(*c);
  }
}

// Gives the body the shape, centre of mass and mass properties of its solid colliders.
void PhysicsWorld::Impl::RebuildBody(BodyRec& b) {
  // Read before b.com changes, since the object's pose is worked out from the Bullet transform and
  // the old centre of mass.
  const Pose objectPose = BodyPose(b);
  const btVector3 velocity = b.rb->getLinearVelocity();
  const btVector3 angular = b.rb->getAngularVelocity();
  // On the first call, from CreateBody, the body has not entered the world yet.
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
  // Volumes of 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3. With practically no volume the division
  // would blow up, so the plain mean, 2, is used instead.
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
    // Radius of a sphere about the centre of mass that encloses the solids: a piece 2 m away with
    // radius 0.5 needs 2.5.
    b.radius = std::max(b.radius, glm::length(centre - b.com) + c.built.radius);
  }
  // A single solid has its centroid at the centre of mass, so without rotation its shape can serve
  // directly and no compound is needed. The double abs accepts w = -1 as well as 1, both of which
  // mean no rotation.
  if (b.solids.size() == 1 &&
      std::abs(std::abs(colliders[b.solids[0].index].pose.rotation.w) - 1.0f) < 1e-6f) {
    shape = colliders[b.solids[0].index].built.shape.get();
  } else if (!b.solids.empty()) {
    // The false turns off the compound's internal bounding-box tree. Children are placed relative
    // to the centre of mass, where Bullet has the body's origin.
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
    // With an identity transform the box is in body space, measured from the centre of mass, and
    // does not depend on the current pose.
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
    // With a linear limit of 0.1 m/s and a radius of 0.2 m the turn limit is 0.5 rad/s, unless
    // sleepAngularSpeed is higher. The 0.05 floor caps it at 20 times the linear limit for tiny
    // shapes.
    const float angular =
        std::max(settings.sleepAngularSpeed, settings.sleepLinearSpeed / std::max(radius, 0.05f));
    b.rb->setSleepingThresholds(settings.sleepLinearSpeed, angular);
  }
  // A Bullet body carries one set of material values, taken from the first solid.
  if (!b.solids.empty()) ApplyMaterial(*b.rb, colliders[b.solids[0].index].material);

  // Must follow setCollisionShape, because the inertia is calculated from the shape the body
  // holds.
  ApplyMassAndMode(b);
  // Uses the new centre of mass, so the Bullet origin may shift while the object stays in place.
  b.rb->setWorldTransform(BodyTransformFor(b, objectPose));
  b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
  // Carried over so that gaining or losing a collider does not halt a moving body.
  b.rb->setLinearVelocity(velocity);
  b.rb->setAngularVelocity(angular);
  world->addRigidBody(b.rb.get());
  ApplyGravity(b);
  // A sleeping body may have lost what it rested on through the new shape, so it has to be
  // simulated again.
  if (!b.kinematic) b.rb->activate(true);
  // Triggers are not in the compound; their separate objects are brought in line with the body.
  for (ColliderHandle ch : b.triggers) SyncOwnObject(colliders[ch.index]);
  // Joint frames are measured from the centre of mass, which may have moved.
  for (JointHandle j : b.joints) RebuildJoint(joints[j.index]);
}

// Bullet keeps gravity per body: the world's, or none for a body that does not use it.
void PhysicsWorld::Impl::ApplyGravity(BodyRec& b) {
  b.rb->setGravity(b.useGravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
}

// A new mass or new constraints: Bullet takes them with the body out of the world.
void PhysicsWorld::Impl::ReapplyMassAndMode(BodyRec& b) {
  // Enough when shape and centre of mass stay the same; otherwise RebuildBody is needed.
  world->removeRigidBody(b.rb.get());
  ApplyMassAndMode(b);
  world->addRigidBody(b.rb.get());
  ApplyGravity(b);
}

// Mass, inertia, kinematic flag and constraint factors; the body must be out of the world.
void PhysicsWorld::Impl::ApplyMassAndMode(BodyRec& b) {
  int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic) {
    b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet treats zero mass as immovable. b.mass keeps the real value for a later return to
    // dynamic.
    b.rb->setMassProps(0.0f, btVector3(0, 0, 0));
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    // A kinematic body must not fall asleep, or Bullet would stop following its moves.
    b.rb->setActivationState(DISABLE_DEACTIVATION);
  } else {
    b.rb->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (b.solids.empty()) {
      // A body without solid colliders still turns: give it the inertia of a 0.5 m sphere.
      const float i = 0.4f * b.mass * 0.25f;
      // This is 2/5 of mass times radius squared: 2 kg gives 0.4 * 2 * 0.25 = 0.2 on each axis.
      inertia = btVector3(i, i, i);
    } else {
      b.rb->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
    }
    // Bullet reads zero inertia as unable to turn, so a tiny result is raised above zero. The
    // frozen axes below are set to zero afterwards, on purpose, and would be undone if this came
    // later.
    inertia.setMax(btVector3(1e-9f, 1e-9f, 1e-9f));
    // Bullet's joint solver ignores the linear and angular factors when it weighs the bodies, so
    // frozen motion must also be infinitely heavy for joints on the body to hold. Forces keep
    // using the body's real mass (they are applied outside Bullet).
    const uint32_t frozen = b.constraints;
    if (frozen & kFreezeRotationX) inertia.setX(0);
    if (frozen & kFreezeRotationY) inertia.setY(0);
    if (frozen & kFreezeRotationZ) inertia.setZ(0);
    const bool pinned = (frozen & kFreezePosition) == kFreezePosition;
    // Applies when all three position axes are frozen: 2 kg then counts as 2,000,000 kg in the
    // solver. With one or two frozen the real mass stays.
    b.rb->setMassProps(pinned ? b.mass * 1e6f : b.mass, inertia);
    // setActivationState has no effect on a body in DISABLE_DEACTIVATION, so leaving that state
    // after being kinematic takes the forced call.
    if (b.rb->getActivationState() == DISABLE_DEACTIVATION) b.rb->forceActivationState(ACTIVE_TAG);
  }
  const uint32_t c = b.constraints;
  // A factor of 0 cancels motion along that world axis: FreezePositionY alone gives (1, 0, 1).
  b.rb->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                  c & kFreezePositionZ ? 0 : 1));
  b.rb->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                   c & kFreezeRotationZ ? 0 : 1));
  // AddTorque reads the world-space inverse inertia before the next step, so it is refreshed at
  // once.
  b.rb->updateInertiaTensor();
}

void PhysicsWorld::Impl::SetPose(BodyRec& b, const Pose& pose) {
  b.rb->setWorldTransform(BodyTransformFor(b, pose));
  // Bullet works out a kinematic body's velocity from the gap between these two transforms, so a
  // teleport has to move both or it would count as a very fast move.
  b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
  // Keeps the broadphase box current for queries made before the next step.
  world->updateSingleAabb(b.rb.get());
  for (ColliderHandle ch : b.triggers) SyncOwnObject(colliders[ch.index]);
  b.rb->activate(true);
}

glm::vec3 PhysicsWorld::Impl::InverseInertiaTimes(const BodyRec& b, glm::vec3 torque) const {
  // Turns a world-axis torque into an angular acceleration, or an angular impulse into a change of
  // turning speed.
  return ToGlm(b.rb->getInvInertiaTensorWorld() * ToBt(torque));
}

void PhysicsWorld::Impl::AddForce(BodyRec& b, glm::vec3 force, ForceMode mode) {
  if (b.kinematic) return;
  // Takes the record's mass, not Bullet's, which is zero for kinematic bodies and a million times
  // larger for pinned ones.
  const float invMass = 1.0f / b.mass;
  // Force and Acceleration add to an acceleration, Impulse and VelocityChange to a change of
  // speed. On 2 kg, a Force of 10 adds 5 m/s² and an Impulse of 10 adds 5 m/s.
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
  // The sums would have no effect on a sleeping body, so it is woken.
  b.rb->activate(true);
}

void PhysicsWorld::Impl::AddTorque(BodyRec& b, glm::vec3 torque, ForceMode mode) {
  if (b.kinematic) return;
  // Same split as in AddForce, with the inverse inertia in place of 1 / mass. Acceleration and
  // VelocityChange skip it and turn bodies of any mass alike.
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

void PhysicsWorld::Impl::AddForceAtPosition(BodyRec& b, glm::vec3 force, glm::vec3 position,
                                            ForceMode mode) {
  AddForce(b, force, mode);
  const glm::vec3 com = ToGlm(b.rb->getWorldTransform().getOrigin());
  // The lever arm starts at the centre of mass: a force of (0, 0, 10) applied 2 m along x gives a
  // torque of (0, -20, 0). A force through the centre adds no turn.
  AddTorque(b, glm::cross(position - com, force), mode);
}

glm::vec3 PhysicsWorld::Impl::ClosestPointOnBody(const BodyRec& b, glm::vec3 point) const {
  if (b.solids.empty()) return ToGlm(b.rb->getWorldTransform().getOrigin());
  glm::vec3 best(0.0f);
  float bestDistance = std::numeric_limits<float>::infinity();
  for (ColliderHandle ch : b.solids) {
    const glm::vec3 p = ClosestPoint(colliders[ch.index], point);
    const float d = glm::length(p - point);
    // On equal distances the earlier collider wins, which keeps the result steady.
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

void PhysicsWorld::Impl::AddExplosionForce(BodyRec& b, float force, glm::vec3 position,
                                           float radius, float upwards, ForceMode mode) {
  if (b.kinematic) return;
  const glm::vec3 at = ClosestPointOnBody(b, position);
  const float distance = glm::length(at - position);
  if (radius > 0.0f && distance > radius) return;
  // With radius 10 and distance 4 the push is 0.6 of the full force, falling to 0 at the radius. A
  // radius of 0 or less means full force at any distance.
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  // The lowered centre affects the direction alone; distance and falloff were measured from the
  // true position. With the blast at the origin, the point at (2, 0, 0) and upwards 1, the
  // direction is (2, 1, 0).
  const glm::vec3 centre = position - glm::vec3(0.0f, upwards, 0.0f);
  glm::vec3 dir = at - centre;
  if (glm::dot(dir, dir) < 1e-12f) {
    // The explosion sits on the body's surface point (inside the body): push the centre of mass.
    dir = ToGlm(b.rb->getWorldTransform().getOrigin()) - centre;
    // If the centre of mass coincides too, straight up is used, as normalizing a zero vector would
    // give NaN.
    if (glm::dot(dir, dir) < 1e-12f) dir = glm::vec3(0.0f, 1.0f, 0.0f);
  }
  AddForceAtPosition(b, glm::normalize(dir) * (force * falloff), at, mode);
}

// ------------------------------------------------------------------------------------------------
// Public calls

BodyHandle PhysicsWorld::CreateBody(const BodyDef& def) {
  return impl_->CreateBody(def);
}
void PhysicsWorld::DestroyBody(BodyHandle body) {
  impl_->DestroyBody(body);
}
bool PhysicsWorld::IsValid(BodyHandle body) const {
  // Asks Find directly, so a stale handle is an ordinary false here.
  return impl_->Find(body) != nullptr;
}

glm::vec3 PhysicsWorld::BodyPosition(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return glm::vec3(0.0f);
  // The object's origin, which differs from the Bullet origin whenever the colliders are
  // off-centre.
  return impl_->BodyPose(*b).position;
}
glm::quat PhysicsWorld::BodyRotation(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return glm::quat(1, 0, 0, 0);
  return impl_->BodyPose(*b).rotation;
}
glm::vec3 PhysicsWorld::WorldCenterOfMass(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return glm::vec3(0.0f);
  return ToGlm(b->rb->getWorldTransform().getOrigin());
}
void PhysicsWorld::SetBodyPose(BodyHandle h, glm::vec3 position, glm::quat rotation) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  // Drops a pending move, which would otherwise carry the body away from its new pose at the next
  // step.
  b->moveTarget.reset();
  impl_->SetPose(*b, Pose{position, glm::normalize(rotation)});
}
void PhysicsWorld::MoveBody(BodyHandle h, glm::vec3 position, glm::quat rotation) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  // Just records the target for the next step; a later call before then replaces it.
  b->moveTarget = Pose{position, glm::normalize(rotation)};
  b->rb->activate(true);
}
void PhysicsWorld::MoveBodyPosition(BodyHandle h, glm::vec3 position) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  // Keeps a rotation already requested for this step. Taking the current one instead would make
  // MoveBodyPosition cancel an earlier MoveBodyRotation.
  const glm::quat rotation = b->moveTarget ? b->moveTarget->rotation : impl_->BodyPose(*b).rotation;
  MoveBody(h, position, rotation);
}
void PhysicsWorld::MoveBodyRotation(BodyHandle h, glm::quat rotation) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  // Likewise keeps a pending position, so the two calls combine in either order.
  const glm::vec3 position = b->moveTarget ? b->moveTarget->position : impl_->BodyPose(*b).position;
  MoveBody(h, position, rotation);
}

glm::vec3 PhysicsWorld::Velocity(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return glm::vec3(0.0f);
  return ToGlm(b->rb->getLinearVelocity());
}
glm::vec3 PhysicsWorld::AngularVelocity(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return glm::vec3(0.0f);
  return ToGlm(b->rb->getAngularVelocity());
}
void PhysicsWorld::SetVelocity(BodyHandle h, glm::vec3 v) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  // A kinematic body's velocity follows from its moves, so a set value is ignored.
  if (b->kinematic) return;
  // Frozen axes are cleared: (3, 4, 5) with FreezePositionY becomes (3, 0, 5).
  b->rb->setLinearVelocity(ToBt(v * ToGlm(b->rb->getLinearFactor())));
  b->rb->activate(true);
}
void PhysicsWorld::SetAngularVelocity(BodyHandle h, glm::vec3 w) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  if (b->kinematic) return;
  w *= ToGlm(b->rb->getAngularFactor());
  const float speed = glm::length(w);
  // Limits the speed and keeps the axis: 10 rad/s with a maximum of 7 is scaled by 0.7. Frozen
  // axes were removed first, so they do not use up the limit.
  if (speed > b->maxAngularVelocity && speed > 0.0f) w *= b->maxAngularVelocity / speed;
  b->rb->setAngularVelocity(ToBt(w));
  b->rb->activate(true);
}

void PhysicsWorld::AddForce(BodyHandle h, glm::vec3 force, ForceMode mode) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  impl_->AddForce(*b, force, mode);
}
void PhysicsWorld::AddForceAtPosition(BodyHandle h, glm::vec3 force, glm::vec3 position,
                                      ForceMode mode) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  impl_->AddForceAtPosition(*b, force, position, mode);
}
void PhysicsWorld::AddTorque(BodyHandle h, glm::vec3 torque, ForceMode mode) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  impl_->AddTorque(*b, torque, mode);
}
void PhysicsWorld::AddRelativeTorque(BodyHandle h, glm::vec3 torque, ForceMode mode) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  // The torque comes in body axes and is rotated to the world axes that AddTorque expects.
  impl_->AddTorque(*b, impl_->BodyPose(*b).rotation * torque, mode);
}
void PhysicsWorld::AddExplosionForce(BodyHandle h, float force, glm::vec3 position, float radius,
                                     float upwardsModifier, ForceMode mode) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  impl_->AddExplosionForce(*b, force, position, radius, upwardsModifier, mode);
}

float PhysicsWorld::Mass(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return 0.0f;
  // The body's own mass, even while Bullet holds zero or the enlarged value.
  return b->mass;
}
void PhysicsWorld::SetMass(BodyHandle h, float mass) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  b->mass = std::max(mass, 1e-7f);
  // Inertia depends on mass, so both are worked out again.
  impl_->ReapplyMassAndMode(*b);
}
float PhysicsWorld::Drag(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return 0.0f;
  return b->drag;
}
void PhysicsWorld::SetDrag(BodyHandle h, float drag) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  b->drag = std::max(drag, 0.0f);
}
float PhysicsWorld::AngularDrag(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return 0.0f;
  return b->angularDrag;
}
void PhysicsWorld::SetAngularDrag(BodyHandle h, float angularDrag) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  b->angularDrag = std::max(angularDrag, 0.0f);
}
float PhysicsWorld::MaxAngularVelocity(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return 0.0f;
  return b->maxAngularVelocity;
}
void PhysicsWorld::SetMaxAngularVelocity(BodyHandle h, float value) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  b->maxAngularVelocity = std::max(value, 0.0f);
}
bool PhysicsWorld::UseGravity(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return false;
  return b->useGravity;
}
void PhysicsWorld::SetUseGravity(BodyHandle h, bool useGravity) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  b->useGravity = useGravity;
  impl_->ApplyGravity(*b);
  // A body asleep in mid-air has to wake to start falling.
  if (!b->kinematic) b->rb->activate(true);
}
bool PhysicsWorld::IsKinematic(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return false;
  return b->kinematic;
}
void PhysicsWorld::SetKinematic(BodyHandle h, bool kinematic) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  // Setting the same mode again must not cost a rebuild or discard pending moves and forces.
  if (b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  // Requests made under the old mode are dropped, so forces gathered while dynamic do not fire
  // when the body becomes dynamic again.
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
  BodyRec* b = impl_->Checked(h);
  if (!b) return 0u;
  return b->constraints;
}
void PhysicsWorld::SetConstraints(BodyHandle h, uint32_t constraints) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  b->constraints = constraints;
  impl_->ReapplyMassAndMode(*b);
  const btVector3 lf = b->rb->getLinearFactor(), af = b->rb->getAngularFactor();
  // The factors limit later changes but leave existing speed alone, so motion along newly frozen
  // axes is removed here. They are read after ReapplyMassAndMode has updated them.
  b->rb->setLinearVelocity(b->rb->getLinearVelocity() * lf);
  b->rb->setAngularVelocity(b->rb->getAngularVelocity() * af);
}
bool PhysicsWorld::IsSleeping(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return false;
  return b->rb->getActivationState() == ISLAND_SLEEPING;
}
bool PhysicsWorld::AwakeInLastStep(BodyHandle h) const {
  // A body created since the last step may have an index past the end of bodyLive, which then
  // reads as not awake.
  return impl_->Find(h) && h.index < impl_->bodyLive.size() && impl_->bodyLive[h.index];
}
void PhysicsWorld::WakeUp(BodyHandle h) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  if (!b->kinematic) b->rb->activate(true);
}
void PhysicsWorld::Sleep(BodyHandle h) {
  BodyRec* b = impl_->Checked(h);
  if (!b) return;
  if (b->kinematic) return;
  // Speed is cleared first, or the body would resume its old motion on waking.
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->setActivationState(ISLAND_SLEEPING);
}
uint64_t PhysicsWorld::BodyUserData(BodyHandle h) const {
  BodyRec* b = impl_->Checked(h);
  if (!b) return 0u;
  return b->userData;
}

}  // namespace velmora::engine
