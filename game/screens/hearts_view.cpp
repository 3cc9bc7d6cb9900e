/*
 * Rebuilds the hearts text from the player's health each frame and scales it up briefly after a
 * hit. The damage signal does no more than restart a countdown; Update runs it down and derives
 * the scale from it. The health object is looked up once in Start, and its handle serves both the
 * updates and the unsubscribing.
 */
#include "game/screens/hearts_view.h"

#include <algorithm>
#include <string>

#include "engine/instantiate.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/text.h"
#include "game/combat/player_health.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

std::string HeartsView::HeartsText(int current, int max) {
  // max is raised to at least 0 first because std::clamp needs its lower bound not above the upper
  // one. For 2 of 3 the text has two filled hearts and one hollow; 5 of 3 gives three filled.
  max = std::max(0, max);
  current = std::clamp(current, 0, max);
  std::string s = "<color=#FF4D6D>";
  for (int i = 0; i < current; ++i) s += "\xE2\x99\xA5";  // filled heart
  s += "</color><color=#FFFFFF80>";
  for (int i = current; i < max; ++i) s += "\xE2\x99\xA1";  // hollow heart
  return s + "</color>";
}

void HeartsView::Start() {
  health_ = engine::FindObjectOfType<PlayerHealth>();
  if (PlayerHealth* h = health_.Get()) h->DamageTaken.Add(this, &HeartsView::HandleDamage);
  // A level without a damageable player shows no hearts.
  if (!health_ && text) text->gameObject().SetActive(false);
}

void HeartsView::OnDestroy() {
  if (PlayerHealth* h = health_.Get()) h->DamageTaken.Remove(this, &HeartsView::HandleDamage);
}

void HeartsView::HandleDamage() {
  punchLeft_ = punchTime;
}

void HeartsView::Update() {
  PlayerHealth* h = health_.Get();
  engine::Text* t = text.Get();
  if (!h || !t) return;
  t->SetText(HeartsText(h->currentHealth, h->maxHealth));
  punchLeft_ = std::max(0.0f, punchLeft_ - engine::Time::unscaledDeltaTime());
  // The scale falls linearly to 1 as the countdown runs out: with the defaults it is 1.35 right
  // after a hit and 1.175 with 0.175 s left. A punchTime of 0 would divide by zero, hence the
  // test.
  const float k = punchTime > 0 ? 1 + punchScale * punchLeft_ / punchTime : 1;
  t->transform().SetLocalScale({k, k, 1});
}

void HeartsView::Reflect(platform::TypeBuilder<HeartsView>& t) {
  t.Base<engine::Behaviour>()
      .Field("text", &HeartsView::text)
      .Field("punchTime", &HeartsView::punchTime)
      .Field("punchScale", &HeartsView::punchScale);
}

}  // namespace velmora::game
