/*
 * Gives a navigation agent its destination from the player's position. Each frame Update asks
 * state() for the mode, which is computed and never stored, so a switch takes effect in the next
 * Update. Following renews the destination every frame, while fleeing does so only when its timer
 * runs out.
 */
#include "game/combat/follower.h"

#include "engine/instantiate.h"
#include "engine/packages/navigation/nav_mesh_agent.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/non_physics_character.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void Follower::Awake() {
  ai_ = GetComponent<engine::NavMeshAgent>();
  if (autoFindPlayer) player_ = engine::FindObjectOfType<NonPhysicsCharacter>();
}

void Follower::SetPlayer(NonPhysicsCharacter* player) {
  player_ = player;
}

NonPhysicsCharacter* Follower::player() const {
  return player_.Get();
}

FollowState Follower::state() const {
  const NonPhysicsCharacter* player = player_.Get();
  if (fleeWhenPlayerIsDangerous && player && player->IsHoldingSlicer()) return FollowState::Flee;
  return FollowState::Follow;
}

void Follower::Update() {
  NonPhysicsCharacter* player = player_.Get();
  engine::NavMeshAgent* ai = ai_.Get();
  if (!player || !ai) return;
  const engine::Vector3 playerPos = player->transform().position();
  if (state() == FollowState::Follow) {
    ai->SetDestination(playerPos);
    return;
  }
  fleeTimer_ -= engine::Time::deltaTime();
  if (fleeTimer_ > 0) return;
  fleeTimer_ = fleePosUpdateInterval;
  engine::Vector3 away = transform().position() - playerPos;
  // Height is dropped before normalizing; otherwise a height difference would use up part of the
  // length and shorten the horizontal distance.
  away.y = 0;
  away = engine::Normalized(away);
  // The point is measured from the player, not from the follower. With the player at x = 2 and
  // fleeDistance 3, a follower at x = 4 heads for x = 5, and one at x = 10 comes back to x = 5.
  ai->SetDestination(playerPos + away * fleeDistance);
  ai->SearchPath();
}

void Follower::Reflect(platform::TypeBuilder<Follower>& t) {
  t.Base<engine::Behaviour>()
      .Field("autoFindPlayer", &Follower::autoFindPlayer)
      .Field("fleeDistance", &Follower::fleeDistance)
      .Field("fleePosUpdateInterval", &Follower::fleePosUpdateInterval)
      .Field("fleeWhenPlayerIsDangerous", &Follower::fleeWhenPlayerIsDangerous);
}

}  // namespace velmora::game
