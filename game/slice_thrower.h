#pragma once
// SliceThrower: throws the blade. A throw strength becomes a launch velocity through
// `strengthToForceCurve` (a factor of maxThrowForce) along the hand's forward direction, bent
// flat towards a target when aim assist is on. It also owns the aim-assist search, which the
// blade reuses when it bounces off a bumper. Main thread.

#include "engine/animation_curve.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "platform/event/event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FeedbackPlayer;
class Transform;
}

namespace velmora::game {

class Slicer;
class Sliceable;

enum class ThrowMode {
  RotationForward = 0,  ///< along the hand's current forward direction
  JoystickDir = 1,      ///< first turn `rotateRoot` to the last stick direction
};

class SliceThrower : public engine::Behaviour {
 public:
  // ---- Content ----
  ThrowMode throwMode = ThrowMode::RotationForward;
  engine::Handle<engine::Transform> rotateTransform;  ///< the hand: its forward is the throw
  engine::Handle<engine::Transform> rotateRoot;       ///< turned to the stick in JoystickDir mode
  float maxThrowForce = 50;                           ///< m/s at a curve value of 1
  float maxAimAssistAngleRotMode = 45;                ///< degrees, full cone opening
  float maxAimAssistAngleJoystickMode = 20;           ///< degrees, full cone opening
  engine::AnimationCurve strengthToForceCurve;
  /// Played on every throw with the strength (0..1) as intensity: a whoosh that rises with it.
  engine::Handle<engine::FeedbackPlayer> throwFeedbacks;

  /// Bend throws towards a target (off at start; content may bind a switch to it).
  bool UseAimAssist() const { return useAimAssist_; }
  void SetUseAimAssist(bool on) { useAimAssist_ = on; }
  /// The last stick direction on the ground plane, (x, 0, y); zero until the stick moves.
  engine::Vector3 JoystickThrowDir() const { return joystickThrowDir_; }
  void SetJoystickThrowDir(engine::Vector3 dir) { joystickThrowDir_ = dir; }
  /// One metre above the thrower: the apex of the throw's aim cone.
  engine::Vector3 AimCenter() const;

  /// Raised after every throw.
  platform::Event<> Thrown;

  /// Launches `slicer` at maxThrowForce x curve(strengthPercentage) m/s. In JoystickDir mode a
  /// stick that never moved (zero direction) leaves `rotateRoot` as it is. The blade leaves from
  /// the hand, or, when something solid stands between the thrower and its hand (a wall the
  /// thrower is pressed against), from just short of it, so no throw starts beyond a wall.
  void ThrowSlicer(Slicer& slicer, float strengthPercentage);
  /// Where a blade of `radius` metres held at `hand` leaves from: `hand`, or the last free point
  /// on the way to it from above the thrower's origin at the hand's height.
  engine::Vector3 LaunchPoint(engine::Vector3 hand, float radius) const;

  /// The active Sliceable whose direction from `origin` makes the smallest angle (3D, degrees)
  /// with `direction`, if that angle is strictly below maxAngle / 2; of equal angles the first
  /// listed wins. No range limit, no line of sight.
  static Sliceable* AimAssist(engine::Vector3 direction, float maxAngle, engine::Vector3 origin);

  static void Reflect(platform::TypeBuilder<SliceThrower>& t);

 private:
  bool useAimAssist_ = false;
  engine::Vector3 joystickThrowDir_{0.0f};
};

}  // namespace velmora::game
