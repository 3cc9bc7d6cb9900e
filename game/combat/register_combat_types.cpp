/*
 * Adds the combat types to the type registry under the names that lookups use. The gameplay types
 * go in first, then the combat assembly is opened and filled in one pass.
 */
#include "game/combat/register_combat_types.h"

#include "game/combat/combat_limiter.h"
#include "game/combat/combatant.h"
#include "game/combat/exploder.h"
#include "game/combat/follower.h"
#include "game/combat/health.h"
#include "game/combat/player_health.h"
#include "game/combat/projectile.h"
#include "game/combat/projectile_launcher.h"
#include "game/combat/throwable.h"
#include "game/combat/thrower.h"
#include "game/register_game_types.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void RegisterCombatTypes(platform::TypeRegistry& registry) {
  RegisterGameTypes(registry);
  auto combat = registry.BeginAssembly("velmora.game.combat");
  // Without an opened assembly there is nothing to fill, so the call ends here and adds no types.
  if (!combat) return;
  combat->Type<Health>("Health");
  combat->Type<PlayerHealth>("PlayerHealth");
  combat->Type<CombatLimiter>("CombatLimiter");
  combat->Type<Combatant>("Combatant");
  combat->Type<Projectile>("Projectile");
  combat->Type<ProjectileLauncher>("ProjectileLauncher");
  // IsExplodingProp looks up this exact string; under another name, exploding props would count as
  // level targets.
  combat->Type<Exploder>("Exploder");
  combat->Enum<FollowState>("FollowState")
      .Member("Follow", FollowState::Follow)
      .Member("Flee", FollowState::Flee);
  combat->Type<Follower>("Follower");
  combat->Type<Throwable>("Throwable");
  combat->Type<Thrower>("Thrower");
}

}  // namespace velmora::game
