#pragma once
// Collision and ContactPoint: what OnCollisionEnter receives.
//
// A Collision describes one pair of colliders that started touching in the last physics step, as
// seen from one of the two objects ("this"); the other side gets the mirrored record. References
// are weak: a callback may destroy objects, after which they read null.

#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace velmora::engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point{0.0f};   // world position, midway between the two surfaces
  Vector3 normal{0.0f};  // unit, out of the other collider's surface towards this one
  float separation = 0;  // metres; negative while the shapes overlap
  Handle<Collider> thisCollider;
  Handle<Collider> otherCollider;
};

class Collision {
 public:
  /// The other collider, its object, its rigid body (null for a static collider) and transform.
  Collider* collider() const;
  GameObject* gameObject() const;
  Rigidbody* rigidbody() const;
  Transform* transform() const;

  /// Contact points of the pair at the moment it began (at least one).
  const std::vector<ContactPoint>& contacts() const { return contacts_; }
  int contactCount() const { return static_cast<int>(contacts_.size()); }
  /// Contact `index`, 0..contactCount()-1 (asserts on a bad index).
  const ContactPoint& GetContact(int index) const;

  /// Velocity of the other body relative to this one when they met (m/s, before the solver
  /// separated them); zero for two resting bodies. The bodies' own `velocity()` read during the
  /// callback is already the one after the solver.
  Vector3 relativeVelocity() const { return relativeVelocity_; }

 private:
  friend class PhysicsSystem;
  Handle<Collider> other_;
  Handle<Rigidbody> otherBody_;
  std::vector<ContactPoint> contacts_;
  Vector3 relativeVelocity_{0.0f};
};

}  // namespace velmora::engine
