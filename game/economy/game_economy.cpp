#include "game/economy/game_economy.h"

#include <algorithm>

#include "analytics/purchase_event_data.h"
#include "core/core.h"
#include "game/economy/economy_events.h"
#include "game/economy/register_economy_types.h"
#include "game/progress/game_progress.h"
#include "game/progress/running_service.h"
#include "platform/errors/errors.h"
#include "platform/registry/type_registry.h"
#include "time/unbiased_time.h"

namespace velmora::game {

int32_t GameEconomy::Level(std::string_view upgrade) const {
  return state ? state->LevelOf(upgrade) : 0;
}

std::optional<BigValue> GameEconomy::NextCost(std::string_view upgrade) const {
  const UpgradeRule* rule = settings.FindUpgrade(upgrade);
  if (!rule || IsMaxLevel(*rule, Level(upgrade))) return std::nullopt;
  return UpgradeCost(*rule, Level(upgrade));
}

double GameEconomy::Factor(std::string_view upgrade) const {
  const UpgradeRule* rule = settings.FindUpgrade(upgrade);
  return rule ? UpgradeFactor(*rule, Level(upgrade)) : 1.0;
}

double GameEconomy::CoinMultiplier() const {
  return Factor(UpgradeIds::COIN_MULTIPLIER);
}

int32_t GameEconomy::ExtraHearts() const {
  const UpgradeRule* rule = settings.FindUpgrade(UpgradeIds::EXTRA_HEART);
  return rule ? UpgradeHearts(*rule, Level(UpgradeIds::EXTRA_HEART)) : 0;
}

void GameEconomy::Earn(const BigValue& amount, std::string_view source) {
  if (!state || !(amount > BigValue(0.0))) return;
  state->coins = state->coins + amount;
  state->coins.MakeSafe();
  state->earnedTotal = state->earnedTotal + amount;
  state->earnedTotal.MakeSafe();
  SetIsDirtySaveData(true);
  SendCoinsEarned(source, amount, state->coins);
}

void GameEconomy::Commit() {
  SetIsDirtySaveData(true);
  // Coins are what the player pays real attention to: a kill right after a win or a purchase
  // must not take them back.
  (void)Core::SaveNow();
  Changed.Raise();
}

BigValue GameEconomy::PayLevel(const BigValue& purse, int32_t stars) {
  if (!state) return BigValue();
  BigValue paid = CoinsForWin(settings, purse, stars, CoinMultiplier());
  Earn(paid, "level");
  Commit();
  return paid;
}

platform::Result<int32_t> GameEconomy::BuyUpgrade(std::string_view upgrade) {
  const UpgradeRule* rule = settings.FindUpgrade(upgrade);
  if (!state || !rule) return platform::Fail("no such upgrade");
  const int32_t level = state->LevelOf(upgrade);
  if (IsMaxLevel(*rule, level)) return platform::Fail("already at its last level");
  const BigValue cost = UpgradeCost(*rule, level);
  if (state->coins < cost) return platform::Fail("not enough coins");
  state->coins = state->coins - cost;
  state->coins.MakeSafe();
  state->SetLevel(upgrade, level + 1);
  SendCoinsSpent(upgrade, cost, state->coins);
  SendUpgradeBought(upgrade, level + 1, cost);
  Commit();
  return level + 1;
}

WorkshopVisit GameEconomy::VisitWorkshop(int64_t nowTicks, bool trusted) {
  if (!state) return {};
  WorkshopVisit visit = game::VisitWorkshop(state->workshopStampTicks, nowTicks, trusted,
                                            settings.workshopIncomePerHour * CoinMultiplier(),
                                            settings.workshopCapHours);
  if (visit.stampTicks == state->workshopStampTicks) return visit;
  state->workshopStampTicks = visit.stampTicks;
  SetIsDirtySaveData(true);
  if (visit.payout > BigValue(0.0)) {
    Earn(visit.payout, "workshop");
    SendWorkshopPayout(visit.hoursPaid, visit.payout);
    lastPayout_ = visit;
    Commit();
  }
  return visit;
}

WorkshopVisit GameEconomy::VisitWorkshop() {
  Core* core = Core::Instance();
  if (!core) return {};
  return VisitWorkshop(core->CurrentTimeUtc().Ticks(), core->TimeConfidenceHigh());
}

std::optional<DailyChallenge> GameEconomy::Challenge(int64_t nowTicks, bool trusted) {
  std::optional<int32_t> lastTrusted;
  if (state && state->lastTrustedDay >= 0) lastTrusted = state->lastTrustedDay;
  std::optional<int32_t> day = ChallengeDay(trusted, nowTicks, lastTrusted);
  if (!day) return std::nullopt;
  // A trusted day never goes back: a network time behind the kept day is no reason to hand out
  // yesterday's challenge (and its streak) again.
  if (trusted && state && *day > state->lastTrustedDay) {
    state->lastTrustedDay = *day;
    SetIsDirtySaveData(true);
  } else if (trusted && lastTrusted) {
    day = std::max(*day, *lastTrusted);
  }
  return ChallengeFor(*day, settings.dailyLevels);
}

std::optional<DailyChallenge> GameEconomy::Challenge() {
  Core* core = Core::Instance();
  if (!core) return std::nullopt;
  return Challenge(core->CurrentTimeUtc().Ticks(), core->TimeConfidenceHigh());
}

platform::Result<BigValue> GameEconomy::CompleteDaily(const DailyChallenge& challenge) {
  if (!state) return platform::Fail("no economy record");
  if (state->dailyCompletedDay == challenge.day) return platform::Fail("already completed");
  // An older day's challenge (shown while the clock was not trusted) still pays, but it can
  // only carry the streak forward from the day before it, never back in time.
  if (challenge.day < state->dailyCompletedDay) return platform::Fail("a later day was completed");
  std::optional<int32_t> last;
  if (state->dailyCompletedDay >= 0) last = state->dailyCompletedDay;
  state->dailyStreak = StreakAfter(challenge.day, last, state->dailyStreak);
  state->dailyCompletedDay = challenge.day;
  const int32_t streakSteps =
      std::clamp(state->dailyStreak, 1, std::max(settings.dailyStreakCap, 1)) - 1;
  BigValue reward =
      BigValue(settings.dailyReward * (1.0 + settings.dailyStreakBonus * streakSteps)) *
      BigValue(CoinMultiplier());
  reward.MakeSafe();
  reward = reward.Floored();
  Earn(reward, "daily");
  SendDailyCompleted(challenge.date, challenge.buildIndex, DailyTwistName(challenge.twist),
                     state->dailyStreak, reward);
  Commit();
  return reward;
}

void GameEconomy::SetActiveDaily(std::optional<DailyChallenge> challenge) {
  if (challenge) SendDailyStarted(challenge->date);
  activeDaily_ = std::move(challenge);
}

platform::Result<PackPurchase> GameEconomy::CompletePurchase(std::string_view productId,
                                                             const std::string& receipt) {
  const CoinPack* pack = settings.FindPack(productId);
  if (!state || !pack) return platform::Fail("no such coin pack");
  std::optional<PurchaseEventData> record;
  try {
    record.emplace(pack->price, pack->productId, 1, std::string("coin_pack"), pack->currencyCode,
                   receipt);
  } catch (const platform::FormatError& e) {
    SendPurchaseRefused(productId, "unreadable receipt");
    return platform::Fail(std::string("unreadable receipt: ") + e.what());
  }
  // The record's checks have written their one error line with the reason.
  if (!record->isValid) {
    SendPurchaseRefused(productId, "refused receipt");
    return platform::Fail("the store's receipt was refused");
  }
  const std::string transaction = record->receipt->transactionId.value_or("");
  if (std::find(state->transactions.begin(), state->transactions.end(), transaction) !=
      state->transactions.end()) {
    SendPurchaseRefused(productId, "transaction credited before");
    return platform::Fail("this purchase was credited before");
  }
  state->transactions.push_back(transaction);
  const BigValue coins(pack->coins);
  Earn(coins, "store");
  SendPurchase(*record);
  Commit();
  return PackPurchase{.productId = pack->productId, .transactionId = transaction, .coins = coins};
}

void GameEconomy::Initialize() {
  RegisterEconomyRecords(platform::TypeRegistry::Default());
  BaseVelmoraService::Initialize();
  Unsubscribe();
  if (Core* core = Core::Instance()) {
    if (UnbiasedTime* clock = core->unbiasedTime()) {
      clock_ = engine::Handle<UnbiasedTime>(clock);
      clock->onTimeReceive.AddOnce(this, &GameEconomy::OnClockTimeSet);
    }
  }
  lookedThisRun_ = false;
}

void GameEconomy::Disable() {
  Unsubscribe();
  activeDaily_.reset();
  lastPayout_.reset();
  BaseVelmoraService::Disable();
}

void GameEconomy::Update() {
  // The clock's first time may have arrived before this service was made, and the block is
  // handed over only at the end of the Core's start: look on the first frame of a run, as a
  // player opening the game would.
  if (lookedThisRun_ || !state) return;
  lookedThisRun_ = true;
  VisitWorkshop();
  (void)Challenge();
}

void GameEconomy::Unsubscribe() {
  if (UnbiasedTime* clock = clock_.Get())
    clock->onTimeReceive.Remove(this, &GameEconomy::OnClockTimeSet);
  clock_ = {};
}

void GameEconomy::OnClockTimeSet(bool success, platform::DateTime) {
  // Only a network time is trusted; the device time a failed first cycle starts from is not.
  if (!success || !state) return;
  Core* core = Core::Instance();
  if (!core || !core->IsInitialized()) return;
  VisitWorkshop(core->CurrentTimeUtc().Ticks(), core->TimeConfidenceHigh());
  (void)Challenge(core->CurrentTimeUtc().Ticks(), core->TimeConfidenceHigh());
}

void GameEconomy::CreateNewSaveData() {
  BaseVelmoraService::CreateNewSaveData();
  // The Core is still starting when the save game hands out its blocks, so the progress
  // service (listed before this one, its block already handed over) is found in the locator.
  int32_t stars = 0;
  Core* core = Core::Instance();
  if (core && core->services()) {
    for (IVelmoraService* service : core->services()->Services()) {
      if (auto* progress = dynamic_cast<GameProgress*>(service)) {
        for (const LevelProgress& level : progress->levels()) stars += level.stars;
      }
    }
  }
  if (stars > 0) {
    state->coins = BigValue(COINS_PER_EARLIER_STAR * stars);
    state->earnedTotal = state->coins;
  }
  Changed.Raise();
}

void GameEconomy::LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) {
  BaseVelmoraService::LoadSaveDataWrapper(loaded);
  if (state) Changed.Raise();
}

GameEconomy* GameEconomy::Running() {
  return RunningService<GameEconomy>();
}

void GameEconomy::Reflect(platform::TypeBuilder<GameEconomy>& t) {
  t.Base<BaseVelmoraService<EconomyRules, EconomyRecord>>();
}

}  // namespace velmora::game
