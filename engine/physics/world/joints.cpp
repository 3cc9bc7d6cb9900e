/*
 * Creates, rebuilds and destroys joints that hold one body fixed to another or to the world.
 * Creation stores the relative pose once, and RebuildJoint derives the Bullet constraint from that
 * record, so it can run again without moving the joint. A joint is listed in the records of the
 * bodies it links, and destruction takes it out of them. The public calls forward to the
 * implementation or read its records.
 */
#include "engine/physics/world/physics_world.h"

// Fixed joints and their breaking.


#include "engine/physics/world/internal/world_records.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

using namespace detail;

// --- joints ---------------------------------------------------------------------------------
JointHandle PhysicsWorld::Impl::CreateFixedJoint(BodyHandle ha, BodyHandle hb, float breakForce,
                                                 float breakTorque) {
  BodyRec* a = Find(ha);
  VELMORA_ASSERT(a, "CreateFixedJoint: stale body handle");
  if (!a) return {};
  BodyRec* b = Find(hb);
  const JointHandle h = AllocateSlot<JointRec, JointHandle>(joints, freeJoints);
  JointRec& j = joints[h.index];
  j.a = ha;
  j.b = b ? hb : BodyHandle{};
  // When hb finds no body the joint ties a to the world: j.b stays unset and aInB holds a's world
  // pose instead.
  j.aInB = b ? Relative(BodyPose(*b), BodyPose(*a)) : BodyPose(*a);
  j.breakForce = breakForce;
  j.breakTorque = breakTorque;
  a->joints.push_back(h);
  if (b) b->joints.push_back(h);
  RebuildJoint(j);
  return h;
}

void PhysicsWorld::Impl::RebuildJoint(JointRec& j) {
  if (j.broken) return;
  // The world keeps a raw pointer, so the constraint must leave it before reset frees it.
  if (j.constraint) world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  BodyRec* a = Find(j.a);
  if (!a) return;
  BodyRec* b = Find(j.b);
  // Frames relative to the centres of mass: a's frame is its object pivot.
  const btTransform frameA = MakeTransform(-a->com, glm::quat(1, 0, 0, 0));
  if (b) {
    const Pose pivotInB = j.aInB;
    // Bullet measures frames from the centre of mass: a pivot 2 m along b's x with b's centre at
    // 0.5 gives 1.5.
    const btTransform frameB = MakeTransform(pivotInB.position - b->com, pivotInB.rotation);
    j.constraint = std::make_unique<btFixedConstraint>(*a->rb, *b->rb, frameA, frameB);
  } else {
    const btTransform frameB = MakeTransform(j.aInB.position, j.aInB.rotation);
    j.constraint = std::make_unique<btFixedConstraint>(*a->rb, btTypedConstraint::getFixedBody(),
                                                       frameA, frameB);
  }
  // True turns off collisions between the two linked bodies.
  world->addConstraint(j.constraint.get(), true);
  a->rb->activate(true);
  if (b) b->rb->activate(true);
}

void PhysicsWorld::Impl::DestroyJoint(JointHandle h) {
  JointRec* j = Find(h);
  if (!j) return;
  if (j->constraint) world->removeConstraint(j->constraint.get());
  j->constraint.reset();
  for (BodyHandle bh : {j->a, j->b})
    if (BodyRec* b = Find(bh)) std::erase(b->joints, h);
  j->alive = false;
  freeJoints.push_back(h.index);
}

// ------------------------------------------------------------------------------------------------
// Public calls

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
// A stale handle counts as broken too; a broken joint stays valid until it is destroyed.
bool PhysicsWorld::IsJointBroken(JointHandle joint) const {
  const JointRec* j = impl_->Find(joint);
  return !j || j->broken;
}

const std::vector<JointHandle>& PhysicsWorld::BrokenJoints() const {
  return impl_->brokenJoints;
}

}  // namespace velmora::engine
