/*
 * Drives the player character from touch events and a joystick. Finger events set `charging_` and
 * count taps, the catcher's handle says whether a slicer is held, and Update combines the two each
 * frame into spin, movement, aim, camera offset and the hold-to-summon timer. Releasing a finger
 * throws a held slicer; catching one reverses the state changes of the throw. Which gesture calls
 * a slicer back depends on `summonStyle`, so that logic is spread over the finger handlers,
 * TapSummon and Update. LateUpdate has the last word on position, keeping the character at height
 * zero and over the arena floor.
 */
#include "game/non_physics_character.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/layers.h"
#include "engine/packages/animator/animator.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/navigation/nav_mesh_cut.h"
#include "engine/packages/touch/touch.h"
#include "engine/packages/vision_cone/vision_cone.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/arena_floor.h"
#include "game/feedback.h"
#include "game/gameloop.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {
// Compared with the squared length of one frame's motion, which spares a square root; it
// corresponds to a step of about 0.00001 units.
constexpr float kMinMotionSqr = 9.99999944e-11f;
}

// The catcher's handle is the only record of holding: a throw ends the hold by resetting it.
bool NonPhysicsCharacter::IsHoldingSlicer() const {
  return catcher && static_cast<bool>(catcher->currentSlicer);
}

void NonPhysicsCharacter::Awake() {
  animator_ = GetComponentInChildren<engine::Animator>();
  slicer_ = engine::FindObjectOfType<Slicer>();
  navMeshCut_ = GetComponent<engine::NavMeshCut>();
  joystick_ = engine::FindObjectOfType<engine::FixedJoystick>();

  engine::Touch::OnFingerTap.Add(this, &NonPhysicsCharacter::HandleFingerTap);
  engine::Touch::OnFingerOld.Add(this, &NonPhysicsCharacter::HandleFingerOld);
  engine::Touch::OnFingerDown.Add(this, &NonPhysicsCharacter::HandleFingerDown);
  engine::Touch::OnFingerUp.Add(this, &NonPhysicsCharacter::HandleFingerUp);

  // The rotate root, catcher, thrower and direction indicator must be set, as they are used here
  // without a check; the vision cone is optional.
  rotateRoot->gameObject().SetActive(false);
  catcher->Caught.Add(this, &NonPhysicsCharacter::HandleSlicerCaught);
  if (coneOfVision) coneOfVision->SetAngle(thrower->maxAimAssistAngleRotMode);
  // The character starts as not holding, with the cut off and the indicator hidden. This has to
  // follow the lookup of `navMeshCut_` above, or the call would find nothing to switch.
  SetNavMeshCut(false);
  directionIndicator->gameObject().SetActive(false);
}

void NonPhysicsCharacter::Start() {
  initialized_ = true;
}

void NonPhysicsCharacter::OnDestroy() {
  engine::Touch::OnFingerTap.Remove(this, &NonPhysicsCharacter::HandleFingerTap);
  engine::Touch::OnFingerOld.Remove(this, &NonPhysicsCharacter::HandleFingerOld);
  engine::Touch::OnFingerDown.Remove(this, &NonPhysicsCharacter::HandleFingerDown);
  engine::Touch::OnFingerUp.Remove(this, &NonPhysicsCharacter::HandleFingerUp);
  // The catcher and the slicers may be destroyed before this object, so each handle is resolved
  // before unsubscribing.
  if (SliceCatcher* c = catcher.Get())
    c->Caught.Remove(this, &NonPhysicsCharacter::HandleSlicerCaught);
  for (const auto& slicer : listenedSlicers_)
    if (Slicer* s = slicer.Get())
      s->HitSomething.Remove(this, &NonPhysicsCharacter::HandleSliceDuringCharge);
}

void NonPhysicsCharacter::HandleFingerDown(engine::Finger*) {
  // Exactly one counted tap must precede this press; after two or more, it does not summon.
  // TapAndHold makes the same test later, in HandleFingerOld, which then clears the count.
  if (taps_ == 1 && summonStyle == SummonStyle::TapOrHold) Summon();
  if (!charging_ && IsHoldingSlicer() && enabled()) Play(chargeFeedbacks);
  // Set even with no slicer in hand, so that a slicer caught during the press goes straight into
  // charging (see HandleSlicerCaught). The test above keeps a second finger from restarting the
  // feedback.
  charging_ = true;
}

void NonPhysicsCharacter::HandleFingerTap(engine::Finger*) {
  taps_ += 1;
}

void NonPhysicsCharacter::HandleFingerOld(engine::Finger*) {
  if (taps_ == 1 && summonStyle == SummonStyle::TapAndHold) Summon();
  taps_ = 0;
}

void NonPhysicsCharacter::HandleFingerUp(engine::Finger*) {
  // Releases that arrive before Start, or while the behaviour is disabled, neither throw nor
  // summon.
  if (!enabled() || !initialized_) return;
  charging_ = false;
  if (IsHoldingSlicer()) {
    Slicer& slicer = *catcher->currentSlicer;
    const float strength = ChargeRatio();
    Stop(chargeFeedbacks);
    if (strength >= 1) Play(maxChargeThrowFeedbacks);
    thrower->ThrowSlicer(slicer, strength);
    ListenToSlicer(slicer);
    // From here IsHoldingSlicer is false, so the next Update uses the free movement speed and lets
    // the spin decay. The `slicer` reference was taken earlier because the handle is cleared here.
    catcher->currentSlicer.Reset();
    SetNavMeshCut(false);
    directionIndicator->gameObject().SetActive(false);
    TriggerAnimation(throwAnimKey);
  } else if (summonStyle == SummonStyle::Release) {
    Summon();
  }
}

void NonPhysicsCharacter::ListenToSlicer(Slicer& slicer) {
  // A slicer is recorded only when AddOnce reports a new subscription; OnDestroy walks this record
  // to unsubscribe.
  if (slicer.HitSomething.AddOnce(this, &NonPhysicsCharacter::HandleSliceDuringCharge))
    listenedSlicers_.emplace_back(&slicer);
}

void NonPhysicsCharacter::Summon() {
  if (Gameloop::GameEnded) return;
  if (!slicer_) return;
  // Uses the slicer found in Awake, and plays the feedback only if the return was accepted. The
  // Hold style does not come through here: Update calls Return itself, because its feedback starts
  // before the return.
  if (slicer_->Return(transform())) Play(summonFeedback);
}

void NonPhysicsCharacter::TapSummon() {
  if (summonStyle == SummonStyle::DoubleTap) Summon();
}

void NonPhysicsCharacter::ResetSummon() {
  Stop(summonFeedback);
  holdTime_ = 0;
}

void NonPhysicsCharacter::HandleSlicerCaught() {
  Stop(summonFeedback);
  holdTime_ = 0;
  SetNavMeshCut(true);
  directionIndicator->gameObject().SetActive(true);
  TriggerAnimation(chargeAnimKey);
  // A finger already down means the charge begins with the catch, so the charge feedback that
  // HandleFingerDown skipped is played now.
  if (charging_) {
    Play(catchIntoChargeFeedbacks);
    Play(chargeFeedbacks);
  } else {
    Play(catchFeedbacks);
  }
}

void NonPhysicsCharacter::HandleSliceDuringCharge() {
  // Scales the spin built up so far. The clamp in the next Update keeps a factor above 1 from
  // exceeding `maxRotationSpeed`.
  if (charging_ && IsHoldingSlicer()) currentRotationSpeed_ *= sliceWhileChargeSpeedFactor;
}

void NonPhysicsCharacter::ToggleMaxChargeFeedback(bool on) {
  // Update calls this every frame; acting only on a change keeps the feedback from restarting each
  // time.
  if (on == maxChargeReached_) return;
  maxChargeReached_ = on;
  if (on) {
    Play(maxChargeFeedbacks);
  } else {
    Stop(maxChargeFeedbacks);
  }
}

void NonPhysicsCharacter::Dance() {
  SetBool(danceKey, true);
}

void NonPhysicsCharacter::TriggerAnimation(const std::string& key) {
  if (engine::Animator* animator = animator_.Get()) animator->SetTrigger(key);
}

void NonPhysicsCharacter::SetBool(const std::string& key, bool value) {
  if (engine::Animator* animator = animator_.Get()) animator->SetBool(key, value);
}

void NonPhysicsCharacter::SetNavMeshCut(bool on) {
  if (engine::NavMeshCut* cut = navMeshCut_.Get()) cut->SetEnabled(on);
}

void NonPhysicsCharacter::Update() {
  const float dt = engine::Time::deltaTime();
  const bool holding = IsHoldingSlicer();
  // The spin grows only while a finger is down and a slicer is held; otherwise it decays to zero.
  // An acceleration of 200 with a dt of 0.02 would add 4 in one frame.
  const float a = charging_ && holding ? rotationAcceleration : -rotationDeceleration;
  currentRotationSpeed_ = std::clamp(currentRotationSpeed_ + a * dt, 0.0f, maxRotationSpeed);
  graphicsContainer->SetEulerAngles(graphicsContainer->eulerAngles() +
                                    engine::Vector3(0, currentRotationSpeed_ * dt, 0));
  const float ratio = ChargeRatio();
  // While holding, speed follows the charge: a ratio of 0.5 with a charging speed of 4 gives 2,
  // and a ratio of 0 gives no motion at all.
  const float speed = holding ? ratio * moveSpeedCharging : moveSpeed;

  const glm::vec2 s = joystick_ ? joystick_->Direction() : glm::vec2(0.0f);
  const float deflection = glm::length(s);
  // Normalised, so how far the stick is pushed does not affect speed: (0.3, 0.4) has deflection
  // 0.5 and direction (0.6, 0.8). A centred stick would divide by zero, hence the test.
  const glm::vec2 d = deflection > 0 ? s / deflection : glm::vec2(0.0f);
  const engine::Vector3 moveDir(d.x, 0, d.y);
  const engine::Vector3 motion = moveDir * speed * dt;
  // The dead zone gates only the displacement; `motion` itself still feeds the run flag, the aim
  // and the facing below.
  characterController->Move(deflection >= movementDeadzone ? motion : engine::Vector3(0.0f));

  directionIndicator->SetLocalScale(engine::Vector3(ratio));
  SetBool(runAnimKey, glm::length(motion) > 0);
  ToggleMaxChargeFeedback(ratio >= 1);

  if (moveDir.z != 0) {
    // Clamped to 1 so that a long frame lands on the target instead of overshooting. From offset 0
    // towards 2, a dt of 0.02 and a factor of 5 give t = 0.1 and a new offset of 0.2.
    const float t = std::clamp(dt * camFollowLerpFactor, 0.0f, 1.0f);
    const float target = moveDir.z * camFollowTargetOffset;
    currentFollowTargetOffset_ += (target - currentFollowTargetOffset_) * t;
    camFollowTarget->SetPosition(transform().position() +
                                 engine::Vector3(0, 0, 1) * currentFollowTargetOffset_);
  }

  if (glm::dot(motion, motion) >= kMinMotionSqr) {
    thrower->SetJoystickThrowDir(moveDir);
    directionIndicator->SetRotation(engine::LookRotation(moveDir, engine::axis::up));
    // Moving cancels a summon in progress: the Hold style needs the character to stand still for
    // the whole delay.
    if (summonStyle == SummonStyle::Hold) {
      Stop(summonFeedback);
      holdTime_ = 0;
    }
    if (!holding) graphicsContainer->SetRotation(engine::LookRotation(motion, engine::axis::up));
  } else if (summonStyle == SummonStyle::Hold) {
    if (holding || !charging_ || !slicer_ || slicer_->returning ||
        slicer_->IsGoingTooFastToSummon()) {
      Stop(summonFeedback);
      holdTime_ = 0;
    } else {
      const float previous = holdTime_;
      holdTime_ += dt;
      // True on the frame the timer crosses the start delay: with a delay of 0.2, going from 0.19
      // to 0.21 plays it and the following frame does not. The `<=` lets a delay of zero fire from
      // a timer at 0.
      if (previous <= summonStartDelay && holdTime_ >= summonStartDelay) Play(summonFeedback);
      // The two delays add up. If Return refuses, the timer keeps running and the call is tried
      // again next frame, without replaying the feedback.
      if (holdTime_ >= summonStartDelay + slicerSummonDelay && slicer_->Return(transform())) {
        Stop(summonFeedback);
        holdTime_ = 0;
      }
    }
  }
}

void NonPhysicsCharacter::LateUpdate() {
  engine::Vector3 p = transform().position();
  // Height is flattened before the floor test, so the remembered position has y = 0 as well. Until
  // a first position over the floor is known, the character stays where it is.
  p.y = 0;
  // Pushed off the arena's floor (through a wall's corner by a body it overlapped), the character
  // goes back to where it last stood on it: off the floor it could never come back.
  if (OverFloor(p)) {
    lastOnFloor_ = p;
  } else if (lastOnFloor_) {
    p = *lastOnFloor_;
  }
  transform().SetPosition(p);
}

bool NonPhysicsCharacter::OverFloor(engine::Vector3 p) const { return OverArenaFloor(p, 1.5f); }

void NonPhysicsCharacter::Reflect(platform::TypeBuilder<NonPhysicsCharacter>& t) {
  t.Base<engine::Behaviour>()
      .Field("runAnimKey", &NonPhysicsCharacter::runAnimKey)
      .Field("throwAnimKey", &NonPhysicsCharacter::throwAnimKey)
      .Field("chargeAnimKey", &NonPhysicsCharacter::chargeAnimKey)
      .Field("movementDeadzone", &NonPhysicsCharacter::movementDeadzone)
      .Field("sliceWhileChargeSpeedFactor", &NonPhysicsCharacter::sliceWhileChargeSpeedFactor)
      .Field("thrower", &NonPhysicsCharacter::thrower)
      .Field("catcher", &NonPhysicsCharacter::catcher)
      .Field("directionIndicator", &NonPhysicsCharacter::directionIndicator)
      .Field("rotateRoot", &NonPhysicsCharacter::rotateRoot)
      .Field("graphicsContainer", &NonPhysicsCharacter::graphicsContainer)
      .Field("maxRotationSpeed", &NonPhysicsCharacter::maxRotationSpeed)
      .Field("rotationAcceleration", &NonPhysicsCharacter::rotationAcceleration)
      .Field("rotationDeceleration", &NonPhysicsCharacter::rotationDeceleration)
      .Field("characterController", &NonPhysicsCharacter::characterController)
      .Field("moveSpeed", &NonPhysicsCharacter::moveSpeed)
      .Field("moveSpeedCharging", &NonPhysicsCharacter::moveSpeedCharging)
      .Field("danceKey", &NonPhysicsCharacter::danceKey)
      .Field("coneOfVision", &NonPhysicsCharacter::coneOfVision)
      .Field("summonStyle", &NonPhysicsCharacter::summonStyle)
      .Field("slicerSummonDelay", &NonPhysicsCharacter::slicerSummonDelay)
      .Field("summonStartDelay", &NonPhysicsCharacter::summonStartDelay)
      .Field("summonFeedback", &NonPhysicsCharacter::summonFeedback)
      .Field("maxChargeFeedbacks", &NonPhysicsCharacter::maxChargeFeedbacks)
      .Field("maxChargeThrowFeedbacks", &NonPhysicsCharacter::maxChargeThrowFeedbacks)
      .Field("chargeFeedbacks", &NonPhysicsCharacter::chargeFeedbacks)
      .Field("catchFeedbacks", &NonPhysicsCharacter::catchFeedbacks)
      .Field("catchIntoChargeFeedbacks", &NonPhysicsCharacter::catchIntoChargeFeedbacks)
      .Field("camFollowTarget", &NonPhysicsCharacter::camFollowTarget)
      .Field("camFollowTargetOffset", &NonPhysicsCharacter::camFollowTargetOffset)
      .Field("camFollowLerpFactor", &NonPhysicsCharacter::camFollowLerpFactor)
      .Method("Summon", &NonPhysicsCharacter::Summon)
      .Method("TapSummon", &NonPhysicsCharacter::TapSummon)
      .Method("ResetSummon", &NonPhysicsCharacter::ResetSummon)
      .Method("TriggerAnimation", &NonPhysicsCharacter::TriggerAnimation)
      .Method("ToggleMaxChargeFeedback", &NonPhysicsCharacter::ToggleMaxChargeFeedback)
      .Method("Dance", &NonPhysicsCharacter::Dance);
}

}  // namespace velmora::game
