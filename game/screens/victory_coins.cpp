/*
 * Pays the coins for a won level once and then counts the amount up on the result panel. Update
 * first polls the session for a scored run; when there is one, Pay books the coins and opens the
 * panel, and later frames only advance the display. The economy therefore holds the full sum from
 * the start, and the counting changes nothing but text.
 */
#include "game/screens/victory_coins.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "game/economy/coin_earner.h"
#include "game/economy/coin_text.h"
#include "game/economy/game_economy.h"
#include "game/economy/upgrade_effects.h"
#include "game/screens/level_session.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

// The daily reward named in brackets is already part of the full amount, not an addition to it;
// the brackets are left out when it is zero.
std::string VictoryCoins::Text(const BigValue& shown, const BigValue& daily,
                               const BigValue& balance) {
  std::string text = "+" + CoinText(shown) + " COINS";
  if (daily > BigValue(0.0)) text += "  (DAILY +" + CoinText(daily) + ")";
  return text + "\nBALANCE " + CoinText(balance);
}

void VictoryCoins::Start() {
  if (panel) panel->SetActive(false);
  session_ = engine::FindObjectOfType<LevelSession>();
  earner_ = engine::FindObjectOfType<CoinEarner>();
  effects_ = engine::FindObjectOfType<UpgradeEffects>();
}

void VictoryCoins::Update() {
  if (!paidYet_) {
    const LevelSession* session = session_.Get();
    // The session scores the win in the level controller's victory; polled so that the order
    // of the two victory handlers does not matter.
    if (session && session->run()) Pay();
    return;
  }
  if (step_ >= countSteps) return;
  elapsed_ += engine::Time::unscaledDeltaTime();
  // Turns elapsed time into whole steps: with 20 steps in 1 second, 0.33 s gives 6.6, cut to 6. A
  // long frame may skip several steps but plays a single tick, and a duration of zero or less
  // jumps to the end.
  const int due =
      countSeconds <= 0
          ? countSteps
          : std::min(countSteps, static_cast<int>(elapsed_ / countSeconds * countSteps));
  if (due <= step_) return;
  step_ = due;
  // The last step takes the paid amount itself, not an interpolation that might miss it by
  // rounding. Flooring then keeps fractions of a coin off the screen.
  shown_ = step_ >= countSteps
               ? paid_
               : BigValue::Lerp(BigValue(0.0), paid_, static_cast<float>(step_) / countSteps);
  shown_ = shown_.Floored();
  if (engine::FeedbackPlayer* tick = tickFeedbacks.Get()) tick->Play();
  Show();
}

void VictoryCoins::Pay() {
  // Set before the early return, so payment is attempted only once even when no economy is
  // running.
  paidYet_ = true;
  GameEconomy* economy = GameEconomy::Running();
  if (!economy) return;
  const CoinEarner* earner = earner_.Get();
  // A level without an earner pays from a default purse, still with the run's stars. The run is
  // known to exist here, because Update checks it before calling.
  paid_ = economy->PayLevel(earner ? earner->purse() : BigValue(), session_->run()->stars);
  const UpgradeEffects* effects = effects_.Get();
  // The daily counts only if its effects were applied in this level. It is cleared even when
  // completing it fails, and in that case adds nothing new to the sum.
  if (effects && effects->dailyApplied() && economy->activeDaily()) {
    if (auto reward = economy->CompleteDaily(*economy->activeDaily())) daily_ = reward.value();
    economy->SetActiveDaily(std::nullopt);
  }
  paid_ = paid_ + daily_;
  paid_.MakeSafe();
  if (panel) panel->SetActive(true);
  Show();
}

// The coins are already booked, so the part not yet counted is taken off again: with 500 coins
// after a payment of 40, a shown 10 gives a balance of 470, and a shown 40 gives 500.
void VictoryCoins::Show() {
  engine::Text* t = text.Get();
  const GameEconomy* economy = GameEconomy::Running();
  if (!t || !economy) return;
  // The balance counts up with the amount, so both end together.
  BigValue balance = economy->coins() - paid_ + shown_;
  balance.MakeSafe();
  t->SetText(Text(shown_, daily_, balance));
}

void VictoryCoins::Reflect(platform::TypeBuilder<VictoryCoins>& t) {
  t.Base<engine::Behaviour>()
      .Field("panel", &VictoryCoins::panel)
      .Field("text", &VictoryCoins::text)
      .Field("tickFeedbacks", &VictoryCoins::tickFeedbacks)
      .Field("countSeconds", &VictoryCoins::countSeconds)
      .Field("countSteps", &VictoryCoins::countSteps);
}

}  // namespace velmora::game
