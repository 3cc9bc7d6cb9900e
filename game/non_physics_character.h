#pragma once
// NonPhysicsCharacter: the player. It walks on the floor with a character controller (no body of
// its own) and plays the game's one gesture: a finger down starts a charge during which the
// character, holding the blade, spins faster and faster (rotationAcceleration up to
// maxRotationSpeed); the stick moves it and aims; lifting the finger throws with strength = spin
// ratio. With an empty hand it walks at moveSpeed and calls the blade back with the level's
// summon gesture (`summonStyle`).
//
//   state             catcher     movement                    body
//   empty hand        empty       moveSpeed                   faces the movement, spin decays
//   holding           the blade   ratio x moveSpeedCharging   spins up while charging
//   stopped (victory) as it was   none                        dances; component disabled
//
// Main thread: touch events, Update and LateUpdate all arrive there.

#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "game/progress/summon_style.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Animator;
class CharacterController;
class FeedbackPlayer;
class FixedJoystick;
class NavMeshCut;
class Transform;
class VisionCone;
struct Finger;
}  // namespace velmora::engine

namespace velmora::game {

class SliceCatcher;
class SliceThrower;
class Slicer;

class NonPhysicsCharacter : public engine::Behaviour {
 public:
  // ---- Content ----
  std::string runAnimKey;                     ///< animator boolean: moving
  std::string throwAnimKey;                   ///< animator trigger: a throw
  std::string chargeAnimKey;                  ///< animator trigger: the blade was caught
  float movementDeadzone = 0.3f;              ///< stick deflection below which it only turns
  float sliceWhileChargeSpeedFactor = 0.25f;  ///< spin kept per cut made while charging
  engine::Handle<SliceThrower> thrower;
  engine::Handle<SliceCatcher> catcher;
  engine::Handle<engine::Transform> directionIndicator;  ///< aim arrow, scaled by the charge
  engine::Handle<engine::Transform> rotateRoot;          ///< hidden at creation
  engine::Handle<engine::Transform> graphicsContainer;   ///< the visible body
  float maxRotationSpeed = 360;                          ///< degrees/s at full charge
  float rotationAcceleration = 90;   ///< degrees/s^2 while charging with the blade
  float rotationDeceleration = 180;  ///< degrees/s^2 otherwise
  engine::Handle<engine::CharacterController> characterController;
  float moveSpeed = 0;          ///< m/s with an empty hand
  float moveSpeedCharging = 0;  ///< m/s with the blade at full charge
  std::string danceKey = "Dance";
  engine::Handle<engine::VisionCone> coneOfVision;
  SummonStyle summonStyle = SummonStyle::Hold;
  float slicerSummonDelay = 0;  ///< Hold: seconds from the summon effect to the summon
  float summonStartDelay = 0;   ///< Hold: seconds held before the summon effect
  engine::Handle<engine::FeedbackPlayer> summonFeedback;
  engine::Handle<engine::FeedbackPlayer> maxChargeFeedbacks;
  engine::Handle<engine::FeedbackPlayer> maxChargeThrowFeedbacks;
  // The feel of the gesture (each optional): a charge (from the press with the blade in hand, or
  // from a catch while the finger is down) until the release; a catch with the finger up; and a
  // catch while the finger is still down, which goes on as a charge, so that this surprise is
  // felt as its own thing. (The throw's own effect is the thrower's.)
  engine::Handle<engine::FeedbackPlayer> chargeFeedbacks;
  engine::Handle<engine::FeedbackPlayer> catchFeedbacks;
  engine::Handle<engine::FeedbackPlayer> catchIntoChargeFeedbacks;
  engine::Handle<engine::Transform> camFollowTarget;
  float camFollowTargetOffset = 5;  ///< metres ahead along +z at a full upward stick
  float camFollowLerpFactor = 10;   ///< per second

  /// The catcher holds a blade.
  bool IsHoldingSlicer() const;
  /// Spin ratio 0..1.
  float ChargeRatio() const { return currentRotationSpeed_ / maxRotationSpeed; }
  float currentRotationSpeed() const { return currentRotationSpeed_; }
  bool charging() const { return charging_; }
  int taps() const { return taps_; }
  float holdTime() const { return holdTime_; }

  // Touch handlers (the finger is never read; the level controller passes none).
  void HandleFingerDown(engine::Finger* finger);
  void HandleFingerUp(engine::Finger* finger);
  void HandleFingerTap(engine::Finger* finger);
  void HandleFingerOld(engine::Finger* finger);
  /// The own catcher's Caught.
  void HandleSlicerCaught();
  /// A blade's HitSomething: a cut made while charging costs spin.
  void HandleSliceDuringCharge();
  /// Attaches HandleSliceDuringCharge to `slicer`'s HitSomething, at most once per blade.
  void ListenToSlicer(Slicer& slicer);

  void Summon();
  void TapSummon();
  void ResetSummon();
  void TriggerAnimation(const std::string& key);
  void ToggleMaxChargeFeedback(bool on);
  void Dance();

  static void Reflect(platform::TypeBuilder<NonPhysicsCharacter>& t);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void SetBool(const std::string& key, bool value);
  void SetNavMeshCut(bool on);
  // A collider on the "Floor" layer lies under `p` (true where no layer is so named).
  bool OverFloor(engine::Vector3 p) const;

  bool charging_ = false;
  float currentRotationSpeed_ = 0;
  engine::Handle<engine::FixedJoystick> joystick_;
  engine::Handle<engine::NavMeshCut> navMeshCut_;
  float holdTime_ = 0;
  engine::Handle<Slicer> slicer_;
  bool maxChargeReached_ = false;
  int taps_ = 0;
  engine::Handle<engine::Animator> animator_;
  float currentFollowTargetOffset_ = 0;
  bool initialized_ = false;
  // Where the character last stood over the floor; none until it first did.
  std::optional<engine::Vector3> lastOnFloor_;
  // Blades whose HitSomething this character listens to (to detach when destroyed).
  std::vector<engine::Handle<Slicer>> listenedSlicers_;
};

}  // namespace velmora::game
