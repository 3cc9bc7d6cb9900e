#pragma once
// GameEconomy: coins, upgrades, the workshop, the daily challenge and the store's coin packs,
// kept in the save game under "GameEconomy" (version 1). A configuration asset that is its own
// creator, listed in the Core asset after the game's other services; its `settings` are the
// economy's rules (EconomyRules, content/assets/game/economy/game_economy.json).
//
// Every change of coins raises Changed and marks the block dirty; purchases, upgrades, level
// payouts, workshop payouts and daily rewards are saved at once (Core::SaveNow). A save from
// before the economy has no block: the new block starts with coins for the stars the player has
// already earned, so that a returning player finds the shop open. The workshop is visited
// on the first frame of a run and whenever the clock sets a
// trusted time. Main thread only.
//
//   if (auto* e = game::GameEconomy::Running()) e->BuyUpgrade("bladeSize");

#include <optional>
#include <string>
#include <string_view>

#include "core/base_velmora_service.h"
#include "engine/object.h"
#include "game/economy/daily_challenge.h"
#include "game/economy/economy_record.h"
#include "game/economy/economy_rules.h"
#include "game/economy/workshop.h"
#include "platform/datetime/date_time.h"
#include "platform/errors/result.h"
#include "platform/event/event.h"

namespace velmora {
class UnbiasedTime;
}

namespace velmora::game {

/// A credited store purchase.
struct PackPurchase {
  std::string productId;
  std::string transactionId;
  BigValue coins;
};

class GameEconomy : public BaseVelmoraService<EconomyRules, EconomyRecord>, public IUpdatable {
 public:
  static constexpr const char* SAVE_KEY = "GameEconomy";
  static constexpr int32_t VERSION = 1;
  /// Coins a new block starts with per star already earned (a save from before the economy).
  static constexpr double COINS_PER_EARLIER_STAR = 20;

  [[nodiscard]] std::string ServiceKey() const override { return SAVE_KEY; }
  [[nodiscard]] int32_t ServiceSaveVersion() const override { return VERSION; }

  /// The balance; 0 without a record.
  BigValue coins() const { return state ? state->coins : BigValue(); }
  const EconomyRules& rules() const { return settings; }
  /// The upgrade's level (0: never bought, or no record).
  int32_t Level(std::string_view upgrade) const;
  /// The price of the upgrade's next level; none for an unknown upgrade or one at its last level.
  std::optional<BigValue> NextCost(std::string_view upgrade) const;
  /// The coin multiplier upgrade's factor (1 without it).
  double CoinMultiplier() const;
  /// The factor a size, strength or speed upgrade applies now (1 without it).
  double Factor(std::string_view upgrade) const;
  /// Hearts the extra-heart upgrade adds now.
  int32_t ExtraHearts() const;

  /// Adds `amount` (ignored unless above 0) from `source` ("level", "workshop", ...); marks the
  /// block dirty and sends "coins_earned". Does not save.
  void Earn(const BigValue& amount, std::string_view source);
  /// A won level's payout of its purse of cut coins; saved at once. Answers the coins added.
  BigValue PayLevel(const BigValue& purse, int32_t stars);
  /// Buys the upgrade's next level; saved at once. Answers the new level, or fails with "no
  /// such upgrade", "already at its last level" or "not enough coins" (nothing changes then).
  platform::Result<int32_t> BuyUpgrade(std::string_view upgrade);

  /// Looks at the workshop on the clock's current time and confidence, pays what it earned and
  /// keeps the stamp. Saved at once when something was paid.
  WorkshopVisit VisitWorkshop(int64_t nowTicks, bool trusted);
  /// The same on the running Core's clock.
  WorkshopVisit VisitWorkshop();
  /// The last visit that paid something in this run.
  const std::optional<WorkshopVisit>& lastPayout() const { return lastPayout_; }

  /// The challenge to show at `nowTicks`: today's when `trusted` (which also keeps the day as
  /// the last trusted one), otherwise the last trusted day's; none when no day was ever trusted.
  std::optional<DailyChallenge> Challenge(int64_t nowTicks, bool trusted);
  /// The same on the running Core's clock.
  std::optional<DailyChallenge> Challenge();
  /// Whether the challenge of `day` was won already.
  bool DailyDone(int32_t day) const { return state && state->dailyCompletedDay == day; }
  int32_t dailyStreak() const { return state ? state->dailyStreak : 0; }
  /// Records the challenge as won, raises the streak and pays the reward once per day; saved at
  /// once. Fails "already completed" for a day won before.
  platform::Result<BigValue> CompleteDaily(const DailyChallenge& challenge);
  /// The challenge being played in the current level (set when the daily screen starts it,
  /// cleared when another level is chosen); run-time only.
  const std::optional<DailyChallenge>& activeDaily() const { return activeDaily_; }
  void SetActiveDaily(std::optional<DailyChallenge> challenge);

  /// Credits a coin pack bought through the store with `receipt` (the store's wrapper text).
  /// The receipt goes through the framework's purchase record; a record the checks refuse, an
  /// unreadable receipt, an unknown pack or a transaction credited before fails with the reason
  /// and credits nothing; a good one is credited, saved at once and sent to analytics.
  platform::Result<PackPurchase> CompletePurchase(std::string_view productId,
                                                  const std::string& receipt);

  /// Raised after the coins, an upgrade or the daily state changed, and after a (re)load.
  platform::Event<> Changed;

  void Initialize() override;
  void Disable() override;
  /// The first frame of a run looks at the workshop and the daily challenge once.
  void Update() override;
  void CreateNewSaveData() override;
  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override;

  /// The running Core's economy service, or null when no Core runs. Logs nothing.
  static GameEconomy* Running();

  static void Reflect(platform::TypeBuilder<GameEconomy>& t);

 private:
  void OnClockTimeSet(bool success, platform::DateTime now);
  void Unsubscribe();
  void Commit();  // dirty, save at once, Changed

  engine::Handle<UnbiasedTime> clock_;
  std::optional<WorkshopVisit> lastPayout_;
  std::optional<DailyChallenge> activeDaily_;
  bool lookedThisRun_ = false;
};

}  // namespace velmora::game
