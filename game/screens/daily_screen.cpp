/*
 * Fills a panel with the day's challenge and starts its level on request. Open copies the
 * economy's current challenge into challenge_, and Play works from that copy, so the level that
 * loads is the one the player was shown. Without a running economy there is no challenge, and the
 * panel then opens with a plain title, an explaining note and no play button.
 */
#include "game/screens/daily_screen.h"

#include <algorithm>

#include "core/core.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/text.h"
#include "game/economy/coin_text.h"
#include "game/economy/game_economy.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void DailyScreen::Start() {
  if (panel && !isOpen()) panel->SetActive(false);
}

std::string DailyScreen::DetailText(const DailyChallenge& challenge, const GameEconomy& economy) {
  const EconomyRules& r = economy.rules();
  const bool done = economy.DailyDone(challenge.day);
  // The reward of winning it now: tomorrow's streak if today was not won yet.
  const int streak = done ? economy.dailyStreak() : economy.dailyStreak() + 1;
  // Counts the days that add a bonus: the first adds none, and the cap limits the rest. With a cap
  // of 7, a streak of 3 gives 2 steps and a streak of 10 gives 6; at a bonus of 0.1 the reward is
  // multiplied by 1.2 and 1.6. The inner max keeps the upper bound at 1 or more, because
  // std::clamp requires it not to be below the lower one.
  const int steps = std::clamp(streak, 1, std::max(r.dailyStreakCap, 1)) - 1;
  BigValue reward = BigValue(r.dailyReward * (1.0 + r.dailyStreakBonus * steps)) *
                    BigValue(economy.CoinMultiplier());
  reward.MakeSafe();
  return "LEVEL " + std::to_string(challenge.buildIndex) +
         "\nTWIST: " + DailyTwistName(challenge.twist) +
         "\nSTREAK: " + std::to_string(economy.dailyStreak()) +
         (economy.dailyStreak() == 1 ? " DAY" : " DAYS") +
         "\nREWARD: " + CoinText(reward.Floored()) + " COINS";
}

void DailyScreen::Open() {
  GameEconomy* economy = GameEconomy::Running();
  challenge_ = economy ? economy->Challenge() : std::nullopt;
  const Core* core = Core::Instance();
  // Without a core the clock counts as not trusted.
  const bool trusted = core && core->TimeConfidenceHigh();
  if (engine::Text* t = dateText.Get())
    t->SetText(challenge_ ? "DAILY CHALLENGE " + challenge_->date : "DAILY CHALLENGE");
  if (engine::Text* t = detailText.Get())
    t->SetText(challenge_ && economy ? DetailText(*challenge_, *economy) : std::string());
  std::string note;
  // The order matters. The later branches read challenge_, so its absence is handled first, and a
  // set challenge_ also proves that economy is not null, since it was just taken from there. A
  // challenge already won says so even when the clock is not trusted.
  if (!challenge_) {
    note = "The daily challenge needs the network time once.";
  } else if (economy->DailyDone(challenge_->day)) {
    note = "Won today. A new challenge comes with the next UTC day.";
  } else if (!trusted) {
    note = "Offline: this is the last day the clock could check.";
  }
  if (engine::Text* t = noteText.Get()) t->SetText(note);
  if (playButton) playButton->SetActive(challenge_.has_value());
  if (panel) panel->SetActive(true);
}

void DailyScreen::Close() {
  if (panel) panel->SetActive(false);
}

bool DailyScreen::isOpen() const {
  return panel && panel->activeSelf();
}

void DailyScreen::Play() {
  GameEconomy* economy = GameEconomy::Running();
  // challenge_ stays empty until Open has found a challenge, so an earlier call does nothing.
  if (!economy || !challenge_) return;
  // Set before the scene changes, because the level has to load as the challenge and not as an
  // ordinary play.
  economy->SetActiveDaily(challenge_);
  engine::SceneManager::LoadScene(challenge_->buildIndex);
}

void DailyScreen::Reflect(platform::TypeBuilder<DailyScreen>& t) {
  t.Base<engine::Behaviour>()
      .Field("panel", &DailyScreen::panel)
      .Field("dateText", &DailyScreen::dateText)
      .Field("detailText", &DailyScreen::detailText)
      .Field("noteText", &DailyScreen::noteText)
      .Field("playButton", &DailyScreen::playButton)
      .Method("Open", &DailyScreen::Open)
      .Method("Close", &DailyScreen::Close)
      .Method("Play", &DailyScreen::Play);
}

}  // namespace velmora::game
