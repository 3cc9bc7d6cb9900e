#pragma once
// UpgradeEffects: brings the bought upgrades (and the daily challenge's variation, when this
// level is today's challenge) into the level, once, when the level starts. It changes the
// existing components' own fields: the blade's scale (its collider follows the object's scale),
// the thrower's maxThrowForce (the top of its strength curve), the blade's moveBackSpeed, the
// player's hearts, and for the daily challenge the targets' and bumpers' places and the combo
// window. A level without a running economy is left as the content made it.
//
// Placed on the HUD's root object, which every level scene carries. Main thread.

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

struct DailyChallenge;
class GameEconomy;

class UpgradeEffects : public engine::Behaviour {
 public:
  /// Metres a daily variation moves a target or bumper at most on each floor axis.
  float dailyReach = 0.8f;

  /// Whether the current level is being played as the daily challenge.
  bool dailyApplied() const { return dailyApplied_; }

  /// Applies `economy`'s upgrades (and `daily`, if any) to the scene; what Start does.
  void Apply(const GameEconomy& economy, const DailyChallenge* daily);

  static void Reflect(platform::TypeBuilder<UpgradeEffects>& t);

 protected:
  void Start() override;

 private:
  bool applied_ = false;
  bool dailyApplied_ = false;
};

}  // namespace velmora::game
