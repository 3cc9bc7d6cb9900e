#pragma once
// CombatLimiter: one per level scene with attackers. It caps the attack pressure on the player:
// every attack adds its attacker's combat value to ActiveCombatValue for a random cool-down, the
// total may not go above maxActiveCombatValue, and two attacks may not start closer together
// than a random entry interval. Times are game seconds (slow motion slows them too); random
// draws come from the engine's global generator, both bounds included.
//
// Attackers (Combatant) ask IsPossibleCombatValue first and call RegisterCombatant when the attack
// begins. The running attacks are routines of this component: they end with it.
// Main thread only.

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class CombatLimiter : public engine::Behaviour {
 public:
  // ---- Content ----
  int maxActiveCombatValue = 3;          ///< largest sum of the values of attacks in progress
  float minCombatCooldownTime = 2.0f;    ///< seconds an attack stays counted, lower bound
  float maxCombatCooldownTime = 3.0f;    ///< upper bound
  float minCombatEntryInterval = 0.25f;  ///< least seconds between two attack starts, lower bound
  float maxCombatEntryInterval = 0.5f;   ///< upper bound

  /// Sum of the combat values of the attacks in progress.
  int ActiveCombatValue() const { return activeCombatValue_; }

  /// Whether an attack of `combatValue` may start now: the entry interval has passed since the
  /// latest start and the total would stay within maxActiveCombatValue.
  bool IsPossibleCombatValue(int combatValue) const;
  /// An attack of `combatValue` starts now: it is counted at once (for a cool-down drawn now),
  /// then the next entry interval is drawn. Does not ask IsPossibleCombatValue; callers do.
  void RegisterCombatant(int combatValue);

  float timeSinceLastCombat() const { return timeSinceLastCombat_; }
  float targetTimeSinceLastCombat() const { return targetTimeSinceLastCombat_; }

  static void Reflect(platform::TypeBuilder<CombatLimiter>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Routine CombatRoutine(int combatValue);

  int activeCombatValue_ = 0;
  float timeSinceLastCombat_ = 0;
  float targetTimeSinceLastCombat_ = 0;
};

}  // namespace velmora::game
