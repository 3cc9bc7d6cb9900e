#pragma once
// Enemy: an opponent that catches the blade and throws it back after `holdTime`. It carries its
// own SliceThrower and SliceCatcher; its catcher keeps naming the thrown blade for 1 s after the
// throw, during which the enemy neither catches it again nor is cut by it. It has no movement of
// its own and can be cut like any target when its object carries a Sliceable.
//
//   idle (remainingTime_ <= 0) -> holding (caught: counts down from holdTime) -> throws at 0
//   -> cooling (catcher still names the blade) -> idle 1 s later

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class SliceCatcher;
class SliceThrower;

class Enemy : public engine::Behaviour {
 public:
  float holdTime = 0;    ///< seconds a caught blade is held
  float throwSpeed = 0;  ///< throw strength handed to the thrower's curve
  engine::Handle<SliceThrower> thrower;
  engine::Handle<SliceCatcher> catcher;  ///< its `enemy` points back here

  /// Empties the catcher (called by name 1 s after each throw).
  void ResetSlicer();
  /// Restarts the hold: remainingTime_ = holdTime (the catcher calls it on every collect).
  void CaughtSlicer();
  float remainingTime() const { return remainingTime_; }

  static void Reflect(platform::TypeBuilder<Enemy>& t);

 protected:
  void Update() override;

 private:
  float remainingTime_ = 0;
};

}  // namespace velmora::game
