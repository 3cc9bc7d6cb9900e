#include "game/slicer.h"

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/layers.h"
#include "engine/packages/auto_rotator/auto_rotator.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/navigation/nav_mesh_cut.h"
#include "engine/packages/tween/tween.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/trail_renderer.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/bumper.h"
#include "game/enemy.h"
#include "game/feedback.h"
#include "game/arena_floor.h"
#include "game/non_physics_character.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {

constexpr float kFallLimitY = -5.0f;
// Above the floor by more than this, the blade is out of play: throws and bounces stay flat and
// low, only a blast or a wall's edge sends it up there.
constexpr float kPlayableHeight = 6.0f;
// A returning blade this close (horizontally) to its summoner has arrived.
constexpr float kArrivalDistance = 0.6f;
// At or below this speed a launched blade stops leaving a trail.
constexpr float kTrailOffSpeed = 1.0f;

// Normalised, with vectors shorter than 0.00001 becoming zero.
engine::Vector3 NormalizedOrZero(engine::Vector3 v) {
  const float length = glm::length(v);
  return length < 1e-5f ? engine::Vector3(0.0f) : v / length;
}

}  // namespace

// The rigid body is required, while the rotator, trail and nav mesh cut are each tested before
// use.
void Slicer::Awake() {
  rigidbody_ = GetComponent<engine::Rigidbody>();
  rigidbody_->SetIsKinematic(false);
  if (rotator) rotator->SetEnabled(false);
  navMeshCut_ = GetComponent<engine::NavMeshCut>();
  SetTrailEmitting(false);
}

void Slicer::Start() {
  sceneHasFloor_ = SceneHasArenaFloor();
  StartRoutine(AutoMove());
}

bool Slicer::InPlayableArea(engine::Vector3 position) const {
  return !sceneHasFloor_ || OverArenaFloor(position, kPlayableHeight + 1.0f);
}

// Visits the targets one after another, waiting for each move to end. A target is looked up at its
// turn, so one destroyed meanwhile is skipped; its position is read once, so later movement is not
// followed.
engine::Routine Slicer::AutoMove() {
  for (std::size_t i = 0; i < autoMoveTargets.size(); ++i) {
    Sliceable* target = autoMoveTargets[i].Get();
    if (!target) continue;
    engine::TweenHandle move =
        engine::Tweens::Move(transform(), target->transform().position() + autoMoveOffset, 1.0f);
    co_await move;
  }
}

void Slicer::Launch(engine::Vector3 force) {
  // Despite the name this is a velocity. Bounce uses its length as the launch speed.
  startForce_ = force;
  // HandlePickup left the body kinematic and attached to the hand, so both are undone before the
  // velocity is set.
  rigidbody_->SetIsKinematic(false);
  transform().SetParent(nullptr, true);
  rigidbody_->SetVelocity(force);
  rigidbody_->SetUseGravity(true);
  launched_ = true;
  SetNavMeshCut(true);
  SetTrailEmitting(true);
  hitSomething_ = false;
}

bool Slicer::Return(engine::Transform& origin) {
  if (launched_ && !returning && !IsGoingTooFastToSummon()) StartReturn(origin);
  return returning;
}

void Slicer::StartReturn(engine::Transform& origin) {
  returning = true;
  thrower_.Reset();
  origin_ = &origin;
  rigidbody_->SetUseGravity(false);
  if (floorCollider) floorCollider->SetEnabled(false);
  SetTrailEmitting(true);
}

// A free blade the player can neither walk to nor summon would end the level for good: beyond
// the walls, on top of one, or kept moving (wedged, rolling on a spinner) so that every summon
// is refused. It flies back as a summoned one does, through whatever is in the way.
void Slicer::ComeBackWhenStray() {
  if (!launched_ || returning) {
    strayTime_ = 0;
    return;
  }
  const bool out = !InPlayableArea(transform().position());
  strayTime_ = out || IsGoingTooFastToSummon() ? strayTime_ + engine::Time::fixedDeltaTime() : 0;
  if (!out && strayTime_ < strayReturnDelay) return;
  if (auto* character = engine::FindObjectOfType<NonPhysicsCharacter>()) {
    strayTime_ = 0;
    StartReturn(character->transform());
  }
}

// Ends a flight or a return. Clearing `returning` also stops FixedUpdate from overwriting the
// velocity of the held blade.
void Slicer::HandlePickup() {
  if (floorCollider) floorCollider->SetEnabled(true);
  rigidbody_->SetIsKinematic(true);
  returning = false;
  launched_ = false;
  SetNavMeshCut(false);
  SetTrailEmitting(true);
}

bool Slicer::IsGoingTooFastToSummon() const {
  return glm::length(rigidbody_->velocity()) > returnToSenderMaxVelocity;
}

engine::Rigidbody& Slicer::body() const {
  return *rigidbody_;
}

SliceCatcher* Slicer::currentCatcher() const {
  return currentCatcher_.Get();
}

SliceThrower* Slicer::thrower() const {
  return thrower_.Get();
}

void Slicer::SetThrower(SliceThrower* thrower) {
  thrower_ = thrower;
}

void Slicer::ToggleRotation(bool on) {
  if (rotator) rotator->SetEnabled(on);
}

void Slicer::FixedUpdate() {
  engine::Transform& self = transform();
  if (returning && origin_) {
    const engine::Vector3 to = origin_->position() - self.position();
    // Arrived: caught, even when the blade already touched the summoner as it set off (lying at
    // its feet, or launched inside its reach), which gives no new contact to catch it by.
    if (glm::length(engine::Vector3(to.x, 0, to.z)) < kArrivalDistance &&
        origin_->GetComponent<SliceCatcher>()) {
      TryCatchOrSlice(origin_->gameObject());
      if (!returning) return;
    }
    rigidbody_->SetVelocity(engine::Normalized(to) * moveBackSpeed);
  }
  if (self.position().y < kFallLimitY) {
    if (auto* character = engine::FindObjectOfType<NonPhysicsCharacter>())
      self.SetPosition(character->transform().position());
  }
  ComeBackWhenStray();
  if (launched_ && glm::length(rigidbody_->velocity()) <= kTrailOffSpeed) SetTrailEmitting(false);
}

void Slicer::OnTriggerEnter(engine::Collider& other) {
  TryCatchOrSlice(other.gameObject());
}

void Slicer::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject();
  if (!other) return;
  const int layer = other->layer();
  // The velocity the blade met the other collider with (the solver has already answered the
  // contact by the time it is reported, which would reflect a bounce twice or flatten it).
  engine::Vector3 otherVelocity(0.0f);
  if (engine::Rigidbody* otherBody = collision.rigidbody()) otherVelocity = otherBody->velocity();
  // The relative velocity is the other's minus the blade's, so this gives the blade's own: with a
  // still wall and (-5, 0, 0) reported, v is (5, 0, 0).
  const engine::Vector3 v = otherVelocity - collision.relativeVelocity();
  // Without a contact point the normal is zero, and the reflection below leaves v unchanged.
  const engine::Vector3 n =
      collision.contactCount() > 0 ? collision.GetContact(0).normal : engine::Vector3(0.0f);
  // The catch or cut may destroy the other object, so the bumper step tests this handle instead of
  // relying on the pointer.
  engine::Handle<engine::GameObject> otherHandle(other);

  TryCatchOrSlice(*other);
  if (layer == engine::LayerMask::NameToLayer("Floor")) {
    if (rotator) rotator->SetEnabled(false);
    thrower_.Reset();
  }
  if (layer == engine::LayerMask::NameToLayer("Bumper") && otherHandle) {
    // Mirror reflection, which needs a unit normal: v = (3, 0, 4) and n = (-1, 0, 0) give a dot
    // product of -3 and the result (-3, 0, 4).
    const engine::Vector3 dir = v - 2.0f * glm::dot(v, n) * n;
    // Every object on the Bumper layer must carry a Bumper itself, as the result is used untested.
    Bumper* bumper = otherHandle->GetComponent<Bumper>();
    bumper->Bump();
    Bounce(dir, bumper->bumpForce);
  }
}

void Slicer::TryCatchOrSlice(engine::GameObject& hit) {
  SliceCatcher* catcher = hit.GetComponent<SliceCatcher>();
  if (!catcher) {
    TrySliceOther(hit);
    return;
  }
  // A held blade keeps touching its holder; without this test each contact would collect it again.
  if (catcher->currentSlicer == this) return;
  // A catcher cut in this same step goes with its pieces at the end of the frame: it must not
  // take the blade along.
  if (const Sliceable* body = catcher->gameObject().GetComponentInParent<Sliceable>())
    if (body->isSliced()) return;
  // The old holder lets go before the new one collects. If both are the same catcher,
  // CollectSlicer sets its `currentSlicer` again.
  if (SliceCatcher* previous = currentCatcher_.Get()) previous->currentSlicer.Reset();
  currentCatcher_ = catcher;
  catcher->CollectSlicer(*this);
  if (rotator) rotator->SetEnabled(true);
  if (pickupIndicator) pickupIndicator->SetActive(false);
}

void Slicer::TrySliceOther(engine::GameObject& other) {
  // The enemy's body is a child of the object that holds the catcher: a blade it holds (or has
  // just thrown) touching that body must not cut it, or the held blade would go with its pieces.
  if (Enemy* enemy = other.GetComponentInParent<Enemy>()) {
    if (enemy->catcher && enemy->catcher->currentSlicer == this) return;
  }
  // Searching upwards lets a hit on a child collider count for the target above it.
  Sliceable* target = other.GetComponentInParent<Sliceable>();
  if (!target) return;
  target->Slice(transform().position(), transform().up(), impactData);
  HitSomething.Raise();
  // The feedback plays once per flight, since Launch clears the flag, while the event above is
  // raised on each hit.
  if (!hitSomething_) {
    hitSomething_ = true;
    Play(firstHitFeedbacks);
  }
}

// The search starts at the blade and looks along the reflected direction; a target found replaces
// that direction. The result is flattened, so a purely vertical one becomes zero and stops the
// blade.
void Slicer::Bounce(engine::Vector3 dir, float force) {
  const engine::Vector3 position = transform().position();
  if (Sliceable* target = SliceThrower::AimAssist(dir, maxBounceAimAssistAngle, position))
    dir = target->transform().position() - position;
  dir.y = 0;
  dir = NormalizedOrZero(dir);
  // With a launch speed of 50 and a force of 5, keeping momentum gives 55 on every bounce, however
  // slow the blade has become. Otherwise the force adds to the present speed: 12 gives 17.
  const float speed =
      maintainBounceMomentum ? glm::length(startForce_) : glm::length(rigidbody_->velocity());
  rigidbody_->SetVelocity(dir * (speed + force));
  Play(bounceFeedbacks);
}

void Slicer::SetTrailEmitting(bool on) {
  if (engine::TrailRenderer* t = trail.Get()) t->emitting = on;
}

// Launch switches it on and HandlePickup off, so the cut is active only while the blade is out of
// a hand.
void Slicer::SetNavMeshCut(bool on) {
  if (engine::NavMeshCut* cut = navMeshCut_.Get()) cut->SetEnabled(on);
}

void Slicer::Reflect(platform::TypeBuilder<Slicer>& t) {
  t.Base<engine::Behaviour>()
      .Field("returnToSenderMaxVelocity", &Slicer::returnToSenderMaxVelocity)
      .Field("moveBackSpeed", &Slicer::moveBackSpeed)
      .Field("maxBounceAimAssistAngle", &Slicer::maxBounceAimAssistAngle)
      .Field("maintainBounceMomentum", &Slicer::maintainBounceMomentum)
      .Field("impactData", &Slicer::impactData)
      .Field("autoMoveTargets", &Slicer::autoMoveTargets)
      .Field("autoMoveOffset", &Slicer::autoMoveOffset)
      .Field("rotator", &Slicer::rotator)
      .Field("floorCollider", &Slicer::floorCollider)
      .Field("bounceFeedbacks", &Slicer::bounceFeedbacks)
      .Field("firstHitFeedbacks", &Slicer::firstHitFeedbacks)
      .Field("pickupIndicator", &Slicer::pickupIndicator)
      .Field("trail", &Slicer::trail)
      .Field("returning", &Slicer::returning)
      .Field("strayReturnDelay", &Slicer::strayReturnDelay)
      .Method("ToggleRotation", &Slicer::ToggleRotation);
}

}  // namespace velmora::game
