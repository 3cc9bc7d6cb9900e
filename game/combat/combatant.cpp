/*
 * Passes one attacker's combat value to the scene's limiter, which is looked up once in Awake and
 * resolved from its handle on every call.
 */
#include "game/combat/combatant.h"

#include "engine/instantiate.h"
#include "engine/log.h"
#include "game/combat/combat_limiter.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {
constexpr const char* kNoLimiter = "Combatant: no CombatLimiter in the scene";
}

void Combatant::Awake() {
  // The search is not repeated, so a limiter created after this point is not picked up.
  combatLimiter_ = engine::FindObjectOfType<CombatLimiter>();
}

CombatLimiter* Combatant::combatLimiter() const {
  return combatLimiter_.Get();
}

bool Combatant::CanEnterCombat() const {
  CombatLimiter* limiter = combatLimiter_.Get();
  if (!limiter) {
    engine::Debug::LogError(kNoLimiter);
    // Refusing also keeps a caller that respects the answer from reaching RegisterCombatValue,
    // which needs the limiter too.
    return false;
  }
  return limiter->IsPossibleCombatValue(combatValue);
}

void Combatant::RegisterCombatValue() {
  CombatLimiter* limiter = combatLimiter_.Get();
  if (!limiter) {
    engine::Debug::LogError(kNoLimiter);
    return;
  }
  limiter->RegisterCombatant(combatValue);
}

void Combatant::Reflect(platform::TypeBuilder<Combatant>& t) {
  t.Base<engine::Behaviour>().Field("combatValue", &Combatant::combatValue);
}

}  // namespace velmora::game
