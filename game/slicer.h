#pragma once
// Slicer: the thrown blade. It is held by a catcher (the player's hand or an enemy's), free in the
// level (flying after a throw or lying on the floor), or flying back to whoever summoned it.
// Every contact is examined: a catcher takes the blade, anything cuttable is cut (or knocked
// back), the floor stops the spin, and a bumper throws the blade off horizontally, bent towards
// the target closest to the new direction.
//
// The blade does not decide when it moves: a SliceThrower calls Launch, the player character
// calls Return, a SliceCatcher calls HandlePickup. Main thread; contacts arrive in the physics
// step's callbacks.
//
//   state      launched_  returning  body                        parent
//   free       true       false      dynamic (gravity on after a launch)   none
//   returning  true       true       dynamic, gravity off, steered         none
//   held       false      false      kinematic                   the catcher's hand

#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/slice_impact_data.h"
#include "platform/event/event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class AutoRotator;
class Collider;
class FeedbackPlayer;
class GameObject;
class NavMeshCut;
class Rigidbody;
class TrailRenderer;
class Transform;
}  // namespace velmora::engine

namespace velmora::game {

class SliceCatcher;
class SliceThrower;
class Sliceable;

class Slicer : public engine::Behaviour {
 public:
  // ---- Content ----
  float returnToSenderMaxVelocity = 0.1f;  ///< m/s: the fastest a blade can be to be summoned
  float moveBackSpeed = 10;                ///< m/s of the flight back
  float maxBounceAimAssistAngle = 25;      ///< degrees, full opening of the bounce's aim cone
  bool maintainBounceMomentum = false;     ///< bounce at the last launch's speed
  SliceImpactData impactData;              ///< handed to every target the blade cuts
  std::vector<engine::Handle<Sliceable>> autoMoveTargets;  ///< visited by itself at the start
  engine::Vector3 autoMoveOffset{0.0f};
  engine::Handle<engine::AutoRotator> rotator;     ///< spins the model while enabled
  engine::Handle<engine::Collider> floorCollider;  ///< off while flying back
  engine::Handle<engine::FeedbackPlayer> bounceFeedbacks;
  engine::Handle<engine::FeedbackPlayer> firstHitFeedbacks;
  engine::Handle<engine::GameObject> pickupIndicator;  ///< hidden on every collect
  engine::Handle<engine::TrailRenderer> trail;
  bool returning = false;  ///< flying back to the summoner
  /// Seconds a free blade may stay out of the player's reach (too fast to summon all along)
  /// before it flies back to the player by itself. Out of the playable area (no floor under it,
  /// or far above it) it comes back at once.
  float strayReturnDelay = 4;

  /// Raised after every cutting contact.
  platform::Event<> HitSomething;

  /// Frees the blade with `force` as its new velocity (m/s).
  void Launch(engine::Vector3 force);
  /// Asks the blade to fly back to `origin`; refused (false, no change) while held or faster than
  /// returnToSenderMaxVelocity. Answers true, unchanged, when it is already returning.
  bool Return(engine::Transform& origin);
  /// Puts the blade into the held state (called by SliceCatcher::CollectSlicer).
  void HandlePickup();
  /// The body's speed is strictly above returnToSenderMaxVelocity.
  bool IsGoingTooFastToSummon() const;
  /// Switches the spin of the model (for level content).
  void ToggleRotation(bool on);

  /// The thrower whose throw the blade is still on: set by every throw, cleared when the blade
  /// reaches the floor or is summoned. A catcher reading it in its Caught event learns whose
  /// throw it stopped.
  SliceThrower* thrower() const;
  void SetThrower(SliceThrower* thrower);

  /// Whether `position` is over the level's floor (a collider on the "Floor" layer below it) and
  /// not far above it. A scene without a floor has no such limit: everything is in it.
  bool InPlayableArea(engine::Vector3 position) const;

  bool launched() const { return launched_; }
  engine::Vector3 startForce() const { return startForce_; }
  SliceCatcher* currentCatcher() const;
  engine::Rigidbody& body() const;

  static void Reflect(platform::TypeBuilder<Slicer>& t);

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  friend class SlicerTestAccess;
  engine::Routine AutoMove();
  void TryCatchOrSlice(engine::GameObject& hit);
  void TrySliceOther(engine::GameObject& other);
  void Bounce(engine::Vector3 dir, float force);
  void StartReturn(engine::Transform& origin);
  // The stray guard of a physics step: brings back a blade the player cannot reach.
  void ComeBackWhenStray();
  void SetTrailEmitting(bool on);
  void SetNavMeshCut(bool on);

  engine::Handle<SliceCatcher> currentCatcher_;
  engine::Handle<SliceThrower> thrower_;
  engine::Handle<engine::Rigidbody> rigidbody_;
  engine::Vector3 startForce_{0.0f};
  engine::Handle<engine::Transform> origin_;
  bool launched_ = true;
  engine::Handle<engine::NavMeshCut> navMeshCut_;
  bool hitSomething_ = false;
  float strayTime_ = 0;         // seconds the free blade has been out of reach
  bool sceneHasFloor_ = false;  // looked up before the first frame
};

}  // namespace velmora::game
