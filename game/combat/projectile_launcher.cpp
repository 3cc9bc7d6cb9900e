/*
 * Faces a target and fires at it at a fixed rate, as far as the combat limits allow. Update turns
 * the launcher, runs the timer and asks the combatant for leave; Fire then registers the attack,
 * plays the wind-up and, after fireDelay, spawns and launches the projectile. The timer restarts
 * when the wind-up begins, so fireDelay does not lengthen the interval.
 */
#include "game/combat/projectile_launcher.h"

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/log.h"
#include "engine/packages/animator/animator.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/combat/combatant.h"
#include "game/combat/projectile.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void ProjectileLauncher::Awake() {
  animator_ = GetComponentInChildren<engine::Animator>();
  // A rate of 0 gives an infinite interval: the launcher never fires.
  fireInterval_ = fireTimer_ = 1.0f / fireRate;
  // The timer was just set to a full interval, so the first shot waits too. A player found here
  // replaces the target set in content; if none is found, that target stays.
  if (autoTargetPlayer) {
    if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) {
      target = &player->transform();
    } else {
      engine::Debug::LogError("ProjectileLauncher: no object tagged \"Player\" to target");
    }
  }
}

void ProjectileLauncher::Update() {
  engine::Transform* aim = target.Get();
  // Without a target the timer stands still as well, and goes on from the same value once there is
  // one.
  if (!aim) return;
  if (lookAtTarget) {
    const engine::Vector3 to = aim->position() - transform().position();
    // Leaving out the height keeps the launcher upright when the target is above or below it.
    const engine::Vector3 flat(to.x, 0, to.z);
    // Standing right on the target there is no direction to face: keep the last one.
    if (glm::dot(flat, flat) > 1e-12f) transform().SetRotation(engine::LookRotation(flat));
  }
  fireTimer_ -= engine::Time::deltaTime();
  // The combatant is asked only once the timer has run out. A refusal leaves the timer alone, so
  // the question is repeated every frame: with a 2 s interval and 0.3 s of refusals, the attack
  // starts after about 2.3 s.
  if (fireTimer_ <= 0 && combatant && combatant->CanEnterCombat()) {
    fireTimer_ = fireInterval_;
    StartRoutine(Fire());
  }
}

engine::Routine ProjectileLauncher::Fire() {
  // Runs within StartRoutine, before the first wait, so the attack is counted before another
  // launcher's Update can ask. It stays counted even if no projectile is spawned below.
  combatant->RegisterCombatValue();
  if (engine::Animator* animator = animator_.Get()) animator->SetTrigger(shootAnimKey);
  co_await engine::WaitForSeconds{fireDelay};
  // The target may have gone during the wind-up; there is nothing left to aim at then.
  engine::Transform* aim = target.Get();
  // Resolved after the wait, since a handle's object may have gone during it.
  engine::Transform* muzzle = origin.Get();
  Projectile* prefab = projectilePrefab.Get();
  if (!aim || !muzzle || !prefab) co_return;
  engine::GameObject& shot =
      engine::Instantiate(prefab->gameObject(), muzzle->position(), muzzle->rotation());
  // Initialize works from the position given at spawning and replaces the muzzle's rotation with
  // one towards the aim point.
  if (Projectile* projectile = shot.GetComponent<Projectile>()) projectile->Initialize(*aim);
  if (engine::FeedbackPlayer* feedback = fireFeedbacks.Get()) feedback->Play();
}

void ProjectileLauncher::Reflect(platform::TypeBuilder<ProjectileLauncher>& t) {
  t.Base<engine::Behaviour>()
      .Field("projectilePrefab", &ProjectileLauncher::projectilePrefab)
      .Field("fireRate", &ProjectileLauncher::fireRate)
      .Field("target", &ProjectileLauncher::target)
      .Field("origin", &ProjectileLauncher::origin)
      .Field("autoTargetPlayer", &ProjectileLauncher::autoTargetPlayer)
      .Field("shootAnimKey", &ProjectileLauncher::shootAnimKey)
      .Field("lookAtTarget", &ProjectileLauncher::lookAtTarget)
      .Field("fireDelay", &ProjectileLauncher::fireDelay)
      .Field("fireFeedbacks", &ProjectileLauncher::fireFeedbacks)
      .Field("combatant", &ProjectileLauncher::combatant);
}

}  // namespace velmora::game
