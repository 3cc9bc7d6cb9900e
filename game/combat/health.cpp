#include "game/combat/health.h"

#include <algorithm>

#include "engine/packages/feedback/feedback_player.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

Health::~Health() = default;

void Health::Awake() {
  currentHealth = maxHealth;
}

void Health::TakeDamage(int amount) {
  RemoveHealth(amount);
  if (engine::FeedbackPlayer* feedback = damageTakenFeedbacks.Get()) feedback->Play();
  if (currentHealth <= 0) Die();
}

void Health::Kill() {
  TakeDamage(currentHealth);
}

void Health::Die() {
  if (died_) return;
  died_ = true;
  SetValue(0);
  HandleDeath();
}

void Health::RemoveHealth(int amount) {
  // Widened so that extreme amounts (a heal of INT_MIN, say) clamp instead of overflowing.
  SetValue(static_cast<long long>(currentHealth) - amount);
  DamageTaken.Raise();
}

void Health::SetValue(long long newValue) {
  // A negative maximum (bad content) reads as 0 rather than an inverted range.
  const long long top = std::max(0, maxHealth);
  currentHealth = static_cast<int>(std::clamp(newValue, 0LL, top));
}

void Health::Reflect(platform::TypeBuilder<Health>& t) {
  t.Base<engine::Behaviour>()
      .Field("currentHealth", &Health::currentHealth)
      .Field("maxHealth", &Health::maxHealth)
      .Field("damageTakenFeedbacks", &Health::damageTakenFeedbacks);
}

}  // namespace velmora::game
