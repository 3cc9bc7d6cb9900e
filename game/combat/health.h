#pragma once
// Health: the base of anything that has hit points. It takes integer damage, keeps its value in
// 0..maxHealth, raises DamageTaken on every hit, plays an optional damage effect, and dies exactly
// once, calling the overridable HandleDeath. Nothing revives a dead Health.
//
// Abstract: a damageable actor derives from it and says what its death does. A subclass that
// overrides Awake must call Health::Awake (it sets currentHealth = maxHealth).
// Main thread only.

#include "engine/behaviour.h"
#include "engine/object.h"
#include "platform/event/event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FeedbackPlayer;
}

namespace velmora::game {

class Health : public engine::Behaviour {
 public:
  ~Health() override = 0;

  // ---- Content ----
  int currentHealth = 0;  ///< hit points now; the operations below keep it in 0..maxHealth
  int maxHealth = 0;      ///< set in the scene

  /// Raised on every TakeDamage, after the hit points changed (a fatal hit already reads 0).
  platform::Event<> DamageTaken;

  bool IsAlive() const { return !died_; }

  /// Removes `amount` hit points (a negative amount heals, up to maxHealth), raises DamageTaken,
  /// plays damageTakenFeedbacks, and dies when no hit points are left. A dead Health still
  /// raises and plays, but does not die again.
  virtual void TakeDamage(int amount);
  /// TakeDamage(currentHealth), through the override if there is one; so it also kills a Health
  /// that already stands at 0.
  void Kill();
  /// Dies without damage: the hit points go to 0 and HandleDeath runs. Idempotent.
  void Die();

  static void Reflect(platform::TypeBuilder<Health>& t);

 protected:
  /// Played on every hit; may be empty.
  engine::Handle<engine::FeedbackPlayer> damageTakenFeedbacks;

  void Awake() override;
  /// The death hook, called once. Empty here.
  virtual void HandleDeath() {}

 private:
  void RemoveHealth(int amount);
  void SetValue(long long newValue);

  bool died_ = false;
};

}  // namespace velmora::game
