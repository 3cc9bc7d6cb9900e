#pragma once
// Combatant: an attacker's entry in the scene's CombatLimiter. It holds the weight of one attack
// (combatValue), finds the limiter when created, and passes the attacker's questions on.
// Call order: CanEnterCombat(); only when it says yes, RegisterCombatValue() as the attack begins.
// Without a limiter in the scene the attacker never attacks: each call logs an error and fails.
// Main thread only.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class CombatLimiter;

class Combatant : public engine::Behaviour {
 public:
  // ---- Content ----
  int combatValue = 1;  ///< the weight of one attack

  /// The limiter's IsPossibleCombatValue(combatValue); false without a limiter.
  bool CanEnterCombat() const;
  /// The limiter's RegisterCombatant(combatValue).
  void RegisterCombatValue();

  CombatLimiter* combatLimiter() const;

  static void Reflect(platform::TypeBuilder<Combatant>& t);

 protected:
  void Awake() override;

 private:
  engine::Handle<CombatLimiter> combatLimiter_;
};

}  // namespace velmora::game
