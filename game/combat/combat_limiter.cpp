/*
 * A clock and a running sum together gate attack starts. Update advances the clock,
 * IsPossibleCombatValue reads both without changing them, and RegisterCombatant restarts the clock
 * and starts a routine that holds the attack's share of the sum. Asking reserves nothing, so a
 * caller registers right after a yes, before another attacker asks.
 */
#include "game/combat/combat_limiter.h"

#include "engine/random.h"
#include "engine/time.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void CombatLimiter::Awake() {
  targetTimeSinceLastCombat_ =
      engine::Random::Range(minCombatEntryInterval, maxCombatEntryInterval);
}

void CombatLimiter::Update() {
  timeSinceLastCombat_ += engine::Time::deltaTime();
}

bool CombatLimiter::IsPossibleCombatValue(int combatValue) const {
  // With a cap of 3 and a sum of 2, a value of 1 passes and 2 is refused. The sum is widened so it
  // cannot overflow int.
  return timeSinceLastCombat_ >= targetTimeSinceLastCombat_ &&
         static_cast<long long>(activeCombatValue_) + combatValue <= maxActiveCombatValue;
}

void CombatLimiter::RegisterCombatant(int combatValue) {
  // The routine's first step (count the attack, draw its cool-down) runs inside this call, so
  // the cool-down is drawn before the next entry interval.
  StartRoutine(CombatRoutine(combatValue));
  timeSinceLastCombat_ = 0;
  targetTimeSinceLastCombat_ =
      engine::Random::Range(minCombatEntryInterval, maxCombatEntryInterval);
}

engine::Routine CombatLimiter::CombatRoutine(int combatValue) {
  activeCombatValue_ += combatValue;
  const float cooldown = engine::Random::Range(minCombatCooldownTime, maxCombatCooldownTime);
  co_await engine::WaitForSeconds{cooldown};
  // Takes off the routine's own copy of the value, so the sum balances even if the attacker's
  // value has changed meanwhile.
  activeCombatValue_ -= combatValue;
}

void CombatLimiter::Reflect(platform::TypeBuilder<CombatLimiter>& t) {
  t.Base<engine::Behaviour>()
      .Field("maxActiveCombatValue", &CombatLimiter::maxActiveCombatValue)
      .Field("minCombatCooldownTime", &CombatLimiter::minCombatCooldownTime)
      .Field("maxCombatCooldownTime", &CombatLimiter::maxCombatCooldownTime)
      .Field("minCombatEntryInterval", &CombatLimiter::minCombatEntryInterval)
      .Field("maxCombatEntryInterval", &CombatLimiter::maxCombatEntryInterval);
}

}  // namespace velmora::game
