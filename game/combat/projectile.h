#pragma once
// Projectile: a physical shot. Initialize aims it straight at its target's aim point (the target's
// origin + targetOffset) and launches it at `speed`. Every physics step it may steer towards the
// target (isHoming), counts the distance covered, and looks one step ahead along its velocity for
// anything on `targetLayer`. After maxDistance metres a homing projectile gives up the target and
// turns towards a fixed direction (forward along +z, slightly down); a straight one is unaffected.
//
// It ends on the first of: a ray hit ahead (destroyed at the end of the frame, no effect) or a
// trigger contact with any collider (hitFeedback plays, then the same deferred destroy). It deals
// no damage itself: what it touches reacts in its own contact handling.
//
// The object carries `rigidbody` and a collider whose trigger contacts reach this component.
// Main thread; the work is done in FixedUpdate.

#include "engine/behaviour.h"
#include "engine/layers.h"
#include "engine/math.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Collider;
class FeedbackPlayer;
class Rigidbody;
class Transform;
}  // namespace velmora::engine

namespace velmora::game {

class Projectile : public engine::Behaviour {
 public:
  // ---- Content ----
  engine::LayerMask targetLayer;  ///< layers the look-ahead ray reports as hits
  float maxOffset = 0.5f;         ///< metres: half-width of the random homing offset
  float speed = 5;                ///< m/s at launch and while homing
  float maxDistance = 100;        ///< metres after which the projectile counts as expired
  float homingSpeed = 5;          ///< per second: how fast the velocity turns to the desired one
  bool isHoming = false;
  engine::Vector3 targetOffset{0.0f};  ///< from the target's origin to the aim point

  /// Aims at `target` and launches: looks at the aim point (world up) and sets the velocity
  /// along the new forward at `speed`. Call once, right after spawning.
  void Initialize(engine::Transform& target);

  float distanceTravelled() const { return distanceTravelled_; }
  float lastDistanceTravelled() const { return lastDistanceTravelled_; }
  bool expired() const { return expired_; }
  engine::Vector3 offset() const { return offset_; }
  engine::Transform* target() const;

  static void Reflect(platform::TypeBuilder<Projectile>& t);

 protected:
  friend class ProjectileTestAccess;                   // sets the template fields in tests
  engine::Handle<engine::Rigidbody> rigidbody;         ///< the body whose velocity is driven
  engine::Handle<engine::FeedbackPlayer> hitFeedback;  ///< played on a trigger contact
  engine::Handle<engine::Transform> Target;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

  /// A trigger contact: the hit effect, then the deferred destroy.
  void HandleCollision();
  /// A ray hit ahead: the deferred destroy, without an effect.
  void HitHandler(engine::Collider& collider);

 private:
  engine::Vector3 TargetPosition() const;
  void Home(engine::Rigidbody& body);

  float distanceTravelled_ = 0;
  float lastDistanceTravelled_ = 0;
  engine::Vector3 previousPos_{0.0f};
  engine::Vector3 offset_{0.0f};
  bool expired_ = false;
  // Set by the first ending: the object lingers until the end of the frame, and a second contact
  // in that time must not play the hit effect again.
  bool ended_ = false;
};

}  // namespace velmora::game
