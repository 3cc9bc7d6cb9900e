#include "engine/physics/physics_system.h"

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/content.h"
#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

template <class T>
void PhysicsSystem::AddTo(std::vector<T*>& list, T& item) {
  item.slot_ = list.size();
  list.push_back(&item);
}

template <class T>
void PhysicsSystem::RemoveFrom(std::vector<T*>& list, T& item) {
  const std::size_t slot = item.slot_;
  VELMORA_ASSERT(slot < list.size() && list[slot] == &item, "physics: component not registered");
  if (slot >= list.size() || list[slot] != &item) return;
  list[slot] = list.back();
  list[slot]->slot_ = slot;
  list.pop_back();
}

PhysicsSystem::PhysicsSystem() = default;

PhysicsSystem::~PhysicsSystem() {
  // Components may outlive the system while the runtime tears down: they must not reach back.
  for (Rigidbody* b : bodies_) {
    b->system_ = nullptr;
    b->handle_ = {};
  }
  for (Collider* c : colliders_) {
    c->system_ = nullptr;
    c->handle_ = {};
    c->body_ = nullptr;
  }
  for (FixedJoint* j : joints_) j->Detach();
}

PhysicsSystem& PhysicsSystem::Of(Runtime& runtime) {
  if (PhysicsSystem* s = runtime.GetSystem<PhysicsSystem>()) return *s;
  return runtime.AddSystem<PhysicsSystem>();
}

PhysicsSystem& PhysicsSystem::Current() {
  return Of(Runtime::Get());
}

Collider* PhysicsSystem::ColliderOf(ColliderHandle handle) const {
  if (!world_.IsValid(handle)) return nullptr;
  return reinterpret_cast<Collider*>(static_cast<std::uintptr_t>(world_.ColliderUserData(handle)));
}

void PhysicsSystem::Add(Rigidbody& body) {
  AddTo(bodies_, body);
}
void PhysicsSystem::Remove(Rigidbody& body) {
  RemoveFrom(bodies_, body);
}
void PhysicsSystem::Add(Collider& collider) {
  AddTo(colliders_, collider);
}
void PhysicsSystem::Remove(Collider& collider) {
  RemoveFrom(colliders_, collider);
}
void PhysicsSystem::Add(FixedJoint& joint) {
  AddTo(joints_, joint);
}
void PhysicsSystem::Remove(FixedJoint& joint) {
  RemoveFrom(joints_, joint);
}

Rigidbody* PhysicsSystem::BodyFor(const Collider& collider) {
  for (const Transform* t = &collider.transform(); t; t = t->parent()) {
    Rigidbody* candidate = t->gameObject().GetComponent<Rigidbody>();
    if (candidate && candidate->Live()) return candidate;
  }
  return nullptr;
}

void PhysicsSystem::Rehome(Collider& collider) {
  if (!collider.handle_.IsSet() || collider.HasOwnBody()) return;
  Rigidbody* body = BodyFor(collider);
  Transform& t = collider.transform();
  world_.SetColliderPose(collider.handle_, t.position(), t.rotation());
  world_.AttachCollider(collider.handle_, body ? body->handle_ : BodyHandle{});
  collider.body_ = body;
  collider.RememberPose();
}

void PhysicsSystem::SyncLayers(Runtime& runtime) {
  const PhysicsLayers& layers = runtime.content().layers();
  for (int a = 0; a < kLayerCount; ++a) {
    const uint32_t wanted = layers.CollisionMask(a);
    const uint32_t current = world_.LayerCollisionMask(a);
    if (wanted == current) continue;
    for (int b = a; b < kLayerCount; ++b) {
      const bool collide = (wanted >> b) & 1u;
      if (collide == !world_.GetIgnoreLayerCollision(a, b)) continue;
      world_.IgnoreLayerCollision(a, b, !collide);
    }
  }
}

void PhysicsSystem::SyncBody(Rigidbody& b) {
  Transform& t = b.transform();
  // Most bodies of a pile were not touched by the game since their last sync.
  const std::uint64_t stamp = t.poseStamp();
  if (stamp == b.syncedStamp_) return;
  b.syncedStamp_ = stamp;
  const Vector3 p = t.position();
  const Quaternion q = t.rotation();
  if (p == b.syncedPosition_ && q == b.syncedRotation_) return;
  // A kinematic body travels to its transform, carrying its speed into what it touches; a jump
  // further than kKinematicTeleportDistance in one step (a pick-up, a respawn) is a teleport.
  if (b.isKinematic_ && glm::length(p - b.syncedPosition_) <= kKinematicTeleportDistance)
    world_.MoveBody(b.handle_, p, q);
  else
    world_.SetBodyPose(b.handle_, p, q);
  b.syncedPosition_ = p;
  b.syncedRotation_ = q;
}

void PhysicsSystem::SyncTransforms() {
  for (Rigidbody* b : bodies_) SyncBody(*b);
  for (Collider* c : colliders_) c->SyncToWorld(*this);
}

void PhysicsSystem::WriteBack() {
  for (Rigidbody* b : bodies_) {
    // A body asleep through the step stayed where it was.
    if (b->isKinematic_ || !world_.AwakeInLastStep(b->handle_)) continue;
    const Vector3 p = world_.BodyPosition(b->handle_);
    const Quaternion q = world_.BodyRotation(b->handle_);
    Transform& t = b->transform();
    if (p == b->bodyPosition_ && q == b->bodyRotation_ && t.position() == b->syncedPosition_)
      continue;
    t.SetPositionAndRotation(p, q);
    b->bodyPosition_ = p;
    b->bodyRotation_ = q;
    // Read back: under a parent the stored local values do not round-trip exactly.
    b->syncedPosition_ = t.position();
    b->syncedRotation_ = t.rotation();
    b->syncedStamp_ = t.poseStamp();
  }
}

namespace {

// The objects that hear about a collider's contacts: its own and its rigid body's.
std::vector<Handle<GameObject>> ReceiversOf(const Collider& c) {
  std::vector<Handle<GameObject>> out{Handle<GameObject>(c.gameObject())};
  if (const Rigidbody* body = c.attachedRigidbody())
    if (&body->gameObject() != &c.gameObject()) out.emplace_back(body->gameObject());
  return out;
}

}  // namespace

// One begin or end of a pair, resolved into handles before any callback runs: callbacks may
// change the world freely, and every call checks that both colliders still exist.
struct PhysicsSystem::Report {
  Handle<Collider> a, b;
  Handle<Rigidbody> bodyA, bodyB;
  std::vector<Handle<GameObject>> receiversA, receiversB;
  bool trigger = false;
  bool exit = false;
  std::vector<WorldContactPoint> points;  // a begin's points (normals from b towards a)
  Vector3 velocityA{0.0f}, velocityB{0.0f};

  Report(Collider& ca, Collider& cb, bool isTrigger, bool isExit)
      : a(&ca),
        b(&cb),
        bodyA(ca.attachedRigidbody()),
        bodyB(cb.attachedRigidbody()),
        receiversA(ReceiversOf(ca)),
        receiversB(ReceiversOf(cb)),
        trigger(isTrigger),
        exit(isExit) {}
};

void PhysicsSystem::FixedStep(Runtime& runtime, float seconds) {
  SyncLayers(runtime);
  for (FixedJoint* j : std::vector<FixedJoint*>(joints_)) j->EnsureCreated(*this);
  SyncTransforms();
  world_.Step(seconds);
  WriteBack();
  if (!world_.BrokenJoints().empty()) {
    const std::vector<JointHandle> broken = world_.BrokenJoints();
    for (FixedJoint* j : std::vector<FixedJoint*>(joints_))
      if (std::find(broken.begin(), broken.end(), j->handle_) != broken.end()) j->Broke(*this);
  }
  if (world_.ContactEnds().empty() && world_.ContactBegins().empty()) return;
  std::vector<Report> reports;
  reports.reserve(world_.ContactEnds().size() + world_.ContactBegins().size());
  // Ends first: a body that leaves one trigger for the next hears it in that order.
  for (const ContactEnd& end : world_.ContactEnds()) {
    Collider* a = ColliderOf(end.a);
    Collider* b = ColliderOf(end.b);
    if (!a || !b) continue;
    Report& r = reports.emplace_back(*a, *b, end.trigger, true);
    if (a->attachedRigidbody()) r.velocityA = world_.Velocity(a->attachedRigidbody()->handle_);
    if (b->attachedRigidbody()) r.velocityB = world_.Velocity(b->attachedRigidbody()->handle_);
  }
  for (const ContactBegin& begin : world_.ContactBegins()) {
    Collider* a = ColliderOf(begin.a);
    Collider* b = ColliderOf(begin.b);
    if (!a || !b) continue;
    Report& r = reports.emplace_back(*a, *b, begin.trigger, false);
    r.points = begin.points;
    r.velocityA = begin.impactVelocityA;
    r.velocityB = begin.impactVelocityB;
  }
  Dispatch(reports);
}

void PhysicsSystem::Release(Collider& collider) {
  // The pairs it touches end now; both sides are resolved while the collider is still simulated
  // (its rigid body and receivers are known), and told once it has left the world.
  std::vector<Report> reports;
  if (collider.handle_.IsSet()) {
    for (const ContactEnd& end : world_.TouchingPairs(collider.handle_)) {
      Collider* a = ColliderOf(end.a);
      Collider* b = ColliderOf(end.b);
      if (a && b) reports.emplace_back(*a, *b, end.trigger, true);
    }
    collider.DestroyInWorld(*this);
  }
  Remove(collider);
  collider.system_ = nullptr;
  if (!reports.empty()) Dispatch(reports);
}

void PhysicsSystem::Dispatch(const std::vector<Report>& reports) {
  for (const Report& r : reports) {
    for (int side = 0; side < 2; ++side) {
      const Handle<Collider>& self = side == 0 ? r.a : r.b;
      const Handle<Collider>& other = side == 0 ? r.b : r.a;
      for (const Handle<GameObject>& receiver : side == 0 ? r.receiversA : r.receiversB) {
        if (!self || !other || !receiver) break;
        if (r.trigger) {
          if (r.exit)
            SendTriggerExit(*receiver, *other);
          else
            SendTriggerEnter(*receiver, *other);
          continue;
        }
        Collision collision;
        collision.other_ = other;
        collision.otherBody_ = side == 0 ? r.bodyB : r.bodyA;
        const Vector3 selfVelocity = side == 0 ? r.velocityA : r.velocityB;
        const Vector3 otherVelocity = side == 0 ? r.velocityB : r.velocityA;
        collision.relativeVelocity_ = otherVelocity - selfVelocity;
        collision.contacts_.reserve(r.points.size());
        for (const WorldContactPoint& w : r.points)
          collision.contacts_.push_back(
              ContactPoint{w.point, side == 0 ? w.normal : -w.normal, w.separation, self, other});
        if (r.exit)
          SendCollisionExit(*receiver, collision);
        else
          SendCollisionEnter(*receiver, collision);
      }
    }
  }
}

}  // namespace velmora::engine
