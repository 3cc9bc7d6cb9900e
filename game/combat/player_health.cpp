/*
 * Turns contacts with projectiles and caught blades into damage. Both paths end in Hurt, which
 * decides whether the hit counts and passes it to the base's TakeDamage; a fatal one comes back
 * through HandleDeath, which reports the defeat to the game loop. Update only runs down the grace
 * time that Hurt sets.
 */
#include "game/combat/player_health.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/physics/collider.h"
#include "engine/time.h"
#include "game/combat/projectile.h"
#include "game/gameloop.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void PlayerHealth::Awake() {
  Health::Awake();
  if (SliceCatcher* own = catcher.Get()) own->Caught.Add(this, &PlayerHealth::HandleCaught);
}

void PlayerHealth::OnDestroy() {
  if (SliceCatcher* own = catcher.Get()) own->Caught.Remove(this, &PlayerHealth::HandleCaught);
}

void PlayerHealth::Update() {
  graceRemaining_ = std::max(0.0f, graceRemaining_ - engine::Time::deltaTime());
}

bool PlayerHealth::Hurt(int amount) {
  if (!IsAlive() || graceRemaining_ > 0 || Gameloop::GameEnded) return false;
  // Set before TakeDamage, because that call raises DamageTaken and may run HandleDeath: a handler
  // that calls Hurt again is then already turned away, given a positive graceTime.
  graceRemaining_ = graceTime;
  TakeDamage(amount);
  return true;
}

void PlayerHealth::OnTriggerEnter(engine::Collider& other) {
  // The parent search also finds a projectile whose collider sits on a child object.
  if (other.gameObject().GetComponentInParent<Projectile>()) Hurt(projectileDamage);
}

void PlayerHealth::HandleCaught() {
  SliceCatcher* own = catcher.Get();
  Slicer* blade = own ? own->currentSlicer.Get() : nullptr;
  if (!blade) return;
  SliceThrower* thrower = blade->thrower();
  // A blade thrown from this very object does no damage when it comes back, nor does one without a
  // thrower.
  if (thrower && &thrower->gameObject() != &gameObject()) Hurt(bladeDamage);
}

void PlayerHealth::HandleDeath() {
  if (Gameloop* loop = engine::FindObjectOfType<Gameloop>()) loop->TriggerDefeat();
}

void PlayerHealth::Reflect(platform::TypeBuilder<PlayerHealth>& t) {
  t.Base<Health>()
      .Field("projectileDamage", &PlayerHealth::projectileDamage)
      .Field("bladeDamage", &PlayerHealth::bladeDamage)
      .Field("graceTime", &PlayerHealth::graceTime)
      .Field("catcher", &PlayerHealth::catcher);
}

}  // namespace velmora::game
