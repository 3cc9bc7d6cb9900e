/*
 * Drives the opacity of one tint image from the player's damage event. Start subscribes Flash to
 * DamageTaken, Flash restarts the countdown in left_, and Update turns what is left of it into an
 * alpha that Show writes to the image. OnDestroy unsubscribes through the same handle.
 */
#include "game/screens/hurt_flash.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/time.h"
#include "engine/ui/ui_image.h"
#include "game/combat/player_health.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void HurtFlash::Awake() {
  Show(0);
}

void HurtFlash::Start() {
  if (PlayerHealth* health = engine::FindObjectOfType<PlayerHealth>()) {
    health_ = health;
    health->DamageTaken.Add(this, &HurtFlash::Flash);
  }
}

void HurtFlash::OnDestroy() {
  if (PlayerHealth* health = health_.Get()) health->DamageTaken.Remove(this, &HurtFlash::Flash);
}

float HurtFlash::alpha() const {
  const engine::UiImage* image = flash.Get();
  return image && image->gameObject().activeSelf() ? image->color.a : 0.0f;
}

void HurtFlash::Flash() {
  left_ = seconds;
  Show(peakAlpha);
}

void HurtFlash::Update() {
  if (left_ <= 0) return;
  left_ = std::max(left_ - engine::Time::unscaledDeltaTime(), 0.0f);
  const float t = seconds > 0 ? left_ / seconds : 0.0f;
  // Squaring the remaining share bends the fade: halfway through, with 0.225 of 0.45 seconds left,
  // t is 0.5 and the alpha is 0.45 * 0.25, about 0.11.
  Show(peakAlpha * t * t);  // quick to fade at first, a soft tail
}

void HurtFlash::Show(float alpha) {
  engine::UiImage* image = flash.Get();
  if (!image) return;
  image->color.a = alpha;
  image->gameObject().SetActive(alpha > 0);
}

void HurtFlash::Reflect(platform::TypeBuilder<HurtFlash>& t) {
  t.Base<engine::Behaviour>()
      .Field("flash", &HurtFlash::flash)
      .Field("peakAlpha", &HurtFlash::peakAlpha)
      .Field("seconds", &HurtFlash::seconds)
      .Method("Flash", &HurtFlash::Flash);
}

}  // namespace velmora::game
