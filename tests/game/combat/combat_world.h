#pragma once
// The gameplay test world with the combat types registered as well (the level controller finds
// exploding props by their registered name), and small builders for combat objects.

#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/combat/combat_limiter.h"
#include "game/combat/projectile.h"
#include "game/combat/register_combat_types.h"
#include "tests/game/game_test_support.h"

namespace velmora::game {

// Reaches the fields a projectile template sets.
class ProjectileTestAccess {
 public:
  explicit ProjectileTestAccess(Projectile& p) : self_(p) {}
  engine::Handle<engine::Rigidbody>& Body() { return self_.rigidbody; }
  engine::Handle<engine::FeedbackPlayer>& Hit() { return self_.hitFeedback; }

 private:
  Projectile& self_;
};

}  // namespace velmora::game

namespace velmora::game::test {

class CombatWorld : public GameWorld {
 public:
  CombatWorld() { RegisterCombatTypes(world.registry()); }

  /// A limiter whose tuning is set before it wakes (the entry interval is drawn then).
  CombatLimiter& Limiter(int maxValue, float minCooldown, float maxCooldown, float minEntry,
                         float maxEntry) {
    engine::GameObject& go = world.Create("Combat Limiter");
    go.SetActive(false);
    auto& limiter = go.AddComponent<CombatLimiter>();
    limiter.maxActiveCombatValue = maxValue;
    limiter.minCombatCooldownTime = minCooldown;
    limiter.maxCombatCooldownTime = maxCooldown;
    limiter.minCombatEntryInterval = minEntry;
    limiter.maxCombatEntryInterval = maxEntry;
    go.SetActive(true);
    return limiter;
  }
};

}  // namespace velmora::game::test
