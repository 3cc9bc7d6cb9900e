#pragma once
// PlayerHealth: the player's hit points, a Health with the base's rules unchanged. It takes the
// hits the level deals the player and says what the player's death does: the level is lost.
//
// Hits: a projectile touching the player (projectileDamage), and a blade thrown by anyone else
// (an enemy throwing back) reaching the player's catcher before it touched the floor
// (bladeDamage; the player still catches it). After a hit the player is safe for graceTime
// seconds of game time, so that one volley is one hit and the player can get away. Hits are
// ignored once the level has ended. Main thread; hits arrive in the physics step's callbacks.

#include "engine/object.h"
#include "game/combat/health.h"

namespace velmora::game {

class SliceCatcher;

class PlayerHealth : public Health {
 public:
  // ---- Content ----
  int projectileDamage = 1;
  int bladeDamage = 1;
  float graceTime = 1.5f;               ///< seconds after a hit during which hits are ignored
  engine::Handle<SliceCatcher> catcher;  ///< the player's; the blades it stops are examined

  /// Deals `amount` through TakeDamage unless the player is dead, in its grace time, or the
  /// level is over; true when it did.
  bool Hurt(int amount);
  /// Seconds of safety left after the latest hit (0 when none).
  float graceRemaining() const { return graceRemaining_; }

  static void Reflect(platform::TypeBuilder<PlayerHealth>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  /// The level is lost.
  void HandleDeath() override;

 private:
  void HandleCaught();

  float graceRemaining_ = 0;
};

}  // namespace velmora::game
