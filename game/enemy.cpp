#include "game/enemy.h"

#include "engine/time.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void Enemy::Update() {
  if (remainingTime_ <= 0) return;
  remainingTime_ -= engine::Time::deltaTime();
  if (remainingTime_ > 0) return;
  if (Slicer* held = catcher->currentSlicer.Get()) thrower->ThrowSlicer(*held, throwSpeed);
  Invoke("ResetSlicer", 1.0f);
}

void Enemy::ResetSlicer() {
  catcher->currentSlicer.Reset();
}

void Enemy::CaughtSlicer() {
  remainingTime_ = holdTime;
  // A catch within the second after a throw (the blade taken by another catcher and brought
  // straight back) starts a new hold: the reset meant for the thrown blade would empty the hand
  // that now holds it, and the hold would end without a throw, the blade stuck in it for good.
  CancelInvoke("ResetSlicer");
}

void Enemy::Reflect(platform::TypeBuilder<Enemy>& t) {
  t.Base<engine::Behaviour>()
      .Field("holdTime", &Enemy::holdTime)
      .Field("throwSpeed", &Enemy::throwSpeed)
      .Field("thrower", &Enemy::thrower)
      .Field("catcher", &Enemy::catcher)
      .Method("ResetSlicer", &Enemy::ResetSlicer)
      .Method("CaughtSlicer", &Enemy::CaughtSlicer);
}

}  // namespace velmora::game
