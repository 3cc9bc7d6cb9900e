// The economy as a framework service in a running Core: its save block (and the upgrade from a
// save without it), upgrades bought with coins, the workshop on the unbiased clock while the
// network comes and goes and the device date is moved, the daily challenge on trusted and
// untrusted days, and coin packs through the purchase record with good and refused receipts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "game/economy/economy_events.h"
#include "game/economy/game_economy.h"
#include "game/economy/register_economy_types.h"
#include "game/economy/stand_in_store.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "platform/datetime/date_time.h"
#include "tests/analytics/analytics_test_support.h"
#include "tests/core/dev_log_capture.h"
#include "time/unbiased_time.h"

namespace velmora::game {
namespace {

using ::testing::HasSubstr;

constexpr int64_t kHour = 3600LL * 10'000'000LL;
const platform::DateTime kT0(2027, 3, 1, 10, 0, 0, platform::DateTimeKind::Utc);

// The record behind the service, to set up a level no test would buy its way to.
struct EconomyAccess : GameEconomy {
  static EconomyRecord& Record(GameEconomy& economy) { return *(economy.*(&EconomyAccess::state)); }
};

EconomyRules TestRules() {
  EconomyRules r;
  r.upgrades = {
      {.id = "bladeSize",
       .title = "BLADE SIZE",
       .maxLevel = 2,
       .baseCost = 50,
       .costGrowth = 2,
       .effectPerLevel = 0.1f},
      {.id = "coinMultiplier",
       .title = "COINS",
       .maxLevel = 0,
       .baseCost = 100,
       .costGrowth = 1.5,
       .effectPerLevel = 0.5f},
  };
  r.workshopIncomePerHour = 40;
  r.workshopCapHours = 8;
  r.dailyReward = 100;
  r.dailyStreakBonus = 0.5f;
  r.dailyStreakCap = 3;
  r.packs = {{.productId = "coins_small",
              .title = "POUCH",
              .coins = 1000,
              .price = 0.99,
              .currencyCode = "USD"}};
  return r;
}

// A Core with analytics, consent, progress and the economy over one store that outlives every
// start of the game; a clock whose network answer and running time the test sets.
class EconomyCoreTest : public testing::AnalyticsCoreTest {
 protected:
  EconomyCoreTest() {
    RegisterEconomyTypes(platform::TypeRegistry::Default());
    economyAsset.OverrideSettings(TestRules());
    InstallClock();
  }

  void InstallClock() {
    UnbiasedTimeSettings settings;
    settings.requestNetworkTime = [this](std::optional<std::string>, std::uint16_t, float) {
      std::promise<std::optional<std::int64_t>> answer;
      answer.set_value(network);
      return answer.get_future();
    };
    settings.runningSeconds = [this] { return running; };
    UnbiasedTime::SetDefaultSettings(std::move(settings));
  }

  // One start of the program: a new clock (network time or none), a new Core.
  void Launch() {
    if (UnbiasedTime* clock = UnbiasedTime::FindInstance())
      engine::Object::DestroyImmediate(clock->gameObject());
    UnbiasedTime::ResetProgramStateForTests();
    running = 0;
    InstallClock();
    recorder = Platform("recorder");
    analytics = std::make_shared<AnalyticsService>(
        &analyticsSettings, std::vector<std::shared_ptr<IAnalyticsPlatform>>{recorder});
    analyticsCreator = std::make_unique<testing::FixedServiceCreator>(analytics);
    consentCreator.settings = &consentSettings;
    core->serviceCreators = {analyticsCreator.get(), &consentCreator, &settingsAsset,
                             &progressAsset, &economyAsset};
    UnbiasedTime::Instance();
    world.Step(4);  // the clock's cycle: an answer, or three failed tries
    core->Initialize();
    ASSERT_TRUE(core->IsInitialized());
    world.Step(2);
    consent = Core::GetService<UserConsentService>();
    consent->SetConsentStatus(ConsentTypes::GDPR, true);
    analytics->StartTracking();
    core->OnUpdate();  // the frame step the boot component forwards
  }
  void Quit() {
    core->OnQuit();
    analyticsCreator.reset();
    analytics.reset();
    core = MakeCore();
  }
  void Relaunch() {
    Quit();
    Launch();
  }

  GameEconomy& economy() { return *GameEconomy::Running(); }
  double coins() { return economy().coins().ToDouble(); }
  int Sent(std::string_view op, std::string_view name) {
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&](const auto& c) { return c.op == op && c.name == name; }));
  }

  std::optional<std::int64_t> network = kT0.Ticks();
  double running = 0;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  GameEconomy economyAsset;
  std::shared_ptr<testing::RecordingPlatform> recorder;
};

TEST_F(EconomyCoreTest, CoinsAndUpgradesAreKeptAcrossARestartAndBoughtOnlyWhenAffordable) {
  Launch();
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(economy().BuyUpgrade("bladeSize").error(), "not enough coins");
  economy().Earn(BigValue(120.0), "level");
  auto bought = economy().BuyUpgrade("bladeSize");
  ASSERT_TRUE(bought) << bought.error();
  EXPECT_EQ(bought.value(), 1);
  EXPECT_EQ(coins(), 70);
  EXPECT_EQ(*economy().NextCost("bladeSize"), BigValue(100.0));
  EXPECT_EQ(economy().BuyUpgrade("bladeSize").error(), "not enough coins");
  EXPECT_EQ(economy().BuyUpgrade("wings").error(), "no such upgrade");
  EXPECT_EQ(Sent("SendEvent", EconomyEventNames::UPGRADE_BOUGHT), 1);
  EXPECT_EQ(Sent("SendEvent", EconomyEventNames::COINS_SPENT), 1);
  EXPECT_EQ(Sent("SendEvent", EconomyEventNames::COINS_EARNED), 1);

  // Saved at once: a kill right after the purchase keeps it.
  core.reset();
  core = MakeCore();
  Launch();
  EXPECT_EQ(coins(), 70);
  EXPECT_EQ(economy().Level("bladeSize"), 1);
  economy().Earn(BigValue(100.0), "level");
  ASSERT_TRUE(economy().BuyUpgrade("bladeSize"));
  EXPECT_EQ(economy().BuyUpgrade("bladeSize").error(), "already at its last level");
  EXPECT_EQ(economy().NextCost("bladeSize"), std::nullopt);
  EXPECT_NEAR(economy().Factor("bladeSize"), 1.21, 1e-6);
}

TEST_F(EconomyCoreTest, ACostPastTheLargestDoubleIsRefusedUntilTheCoinsReallyCoverIt) {
  Launch();
  // Level 1800 of an upgrade growing by 1.5 costs 100 x 1.5^1800, about 10^318.
  EconomyAccess::Record(economy()).SetLevel("coinMultiplier", 1800);
  const BigValue cost = *economy().NextCost("coinMultiplier");
  ASSERT_GT(cost.coreExponent, 308);
  economy().Earn(BigValue(1.7e308), "test");
  EXPECT_EQ(economy().BuyUpgrade("coinMultiplier").error(), "not enough coins");
  economy().Earn(cost, "test");
  ASSERT_TRUE(economy().BuyUpgrade("coinMultiplier"));
  EXPECT_EQ(economy().Level("coinMultiplier"), 1801);
  Relaunch();
  EXPECT_EQ(economy().Level("coinMultiplier"), 1801);
  // The rest is what a mantissa of a double keeps of 1.7e308 next to 10^318.
  EXPECT_NEAR(economy().coins().ToDouble(), 1.7e308, 1.7e308 * 1e-4) << "the price left the rest";
}

TEST_F(EconomyCoreTest, ASaveWithoutTheBlockStartsOneWithCoinsForTheStarsAlreadyEarned) {
  // A player of the version before the economy: progress, settings, no "GameEconomy" block.
  core->serviceCreators = {&settingsAsset, &progressAsset};
  UnbiasedTime::Instance();
  world.Step(2);
  core->Initialize();
  GameProgress::Running()->RecordWin({.level = "level_1", .time = 9, .throws = 2, .stars = 3});
  GameProgress::Running()->RecordWin({.level = "level_2", .time = 30, .throws = 9, .stars = 1});
  GameSettings::Running()->SetVolume(0.3f);
  Quit();

  Launch();
  EXPECT_EQ(coins(), GameEconomy::COINS_PER_EARLIER_STAR * 4);
  EXPECT_EQ(economy().Level("bladeSize"), 0);
  EXPECT_FLOAT_EQ(GameSettings::Running()->volume(), 0.3f) << "the other blocks are untouched";
  EXPECT_EQ(GameProgress::Running()->Find("level_1")->stars, 3);
  economy().Earn(BigValue(1.0), "level");  // the new block is kept from now on
  Relaunch();
  EXPECT_EQ(coins(), GameEconomy::COINS_PER_EARLIER_STAR * 4 + 1);
}

TEST_F(EconomyCoreTest, TheWorkshopPaysTrustedHoursAwayAndNothingForAMovedDeviceDate) {
  Launch();  // the first visit: the stamp
  EXPECT_EQ(coins(), 0);

  network = kT0.Ticks() + 3 * kHour;
  Relaunch();
  EXPECT_EQ(coins(), 120) << "three hours at 40 an hour";
  ASSERT_TRUE(economy().lastPayout());
  EXPECT_DOUBLE_EQ(economy().lastPayout()->hoursPaid, 3);
  EXPECT_EQ(Sent("SendEvent", EconomyEventNames::WORKSHOP_PAYOUT), 1);

  // Network off, the device date moved five days forward, then five days back: the clock starts
  // from the device date without trusting it, and the workshop neither pays nor forgets.
  network = std::nullopt;
  for (int days : {5, -5}) {
    const platform::ScopedClockOverride device(kT0.AddDays(days));
    Relaunch();
    ASSERT_FALSE(UnbiasedTime::Instance().ConfidenceIsHigh());
    EXPECT_EQ(economy().VisitWorkshop().payout, BigValue(0.0));
    EXPECT_EQ(coins(), 120) << days << " days";
  }

  // The network is back two hours after the last paid visit: those two hours are paid.
  network = kT0.Ticks() + 5 * kHour;
  Relaunch();
  EXPECT_EQ(coins(), 200);

  // A day away pays the cap.
  network = kT0.Ticks() + 29 * kHour;
  Relaunch();
  EXPECT_EQ(coins(), 520);
}

TEST_F(EconomyCoreTest, WithinARunTheWorkshopCountsOnTheClocksRunningTimeAfterANetworkTime) {
  Launch();
  EXPECT_EQ(coins(), 0);
  network = std::nullopt;  // the network goes away after the first time
  running = 2 * 3600;      // the clock's offset: two hours of running time
  world.Step(6);           // refreshes fail, the clock keeps its network time and confidence
  ASSERT_TRUE(UnbiasedTime::Instance().ConfidenceIsHigh());
  EXPECT_EQ(economy().VisitWorkshop().payout, BigValue(80.0));
  EXPECT_EQ(coins(), 80);
  {
    // The device date does not enter the clock any more.
    const platform::ScopedClockOverride device(kT0.AddDays(30));
    EXPECT_EQ(economy().VisitWorkshop().payout, BigValue(0.0));
  }
  EXPECT_EQ(coins(), 80);
}

TEST_F(EconomyCoreTest, TheDailyChallengeFollowsTheTrustedDateAndKeepsItsStreak) {
  Launch();
  const std::optional<DailyChallenge> today = economy().Challenge();
  ASSERT_TRUE(today);
  EXPECT_EQ(today->date, "2027-03-01");
  EXPECT_EQ(*today, ChallengeFor(DayOfTicks(kT0.Ticks()), {}));
  auto reward = economy().CompleteDaily(*today);
  ASSERT_TRUE(reward) << reward.error();
  EXPECT_EQ(reward.value(), BigValue(100.0));
  EXPECT_EQ(economy().CompleteDaily(*today).error(), "already completed");
  EXPECT_EQ(Sent("SendEvent", EconomyEventNames::DAILY_COMPLETED), 1);

  // The next day, offline with the device date a week on: the last trusted day stands.
  network = std::nullopt;
  {
    const platform::ScopedClockOverride device(kT0.AddDays(7));
    Relaunch();
    const std::optional<DailyChallenge> shown = economy().Challenge();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->date, "2027-03-01");
    EXPECT_TRUE(economy().DailyDone(shown->day));
  }
  // Trusted again on the next day: the streak grows and the reward with it.
  network = kT0.AddDays(1).Ticks();
  Relaunch();
  const std::optional<DailyChallenge> next = economy().Challenge();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->date, "2027-03-02");
  const double before = coins();  // with the workshop's pay for the day away
  ASSERT_TRUE(economy().CompleteDaily(*next));
  EXPECT_EQ(economy().dailyStreak(), 2);
  EXPECT_EQ(coins() - before, 150) << "100 and half of it for the second day";
  // A day missed starts the streak over.
  network = kT0.AddDays(4).Ticks();
  Relaunch();
  ASSERT_TRUE(economy().CompleteDaily(*economy().Challenge()));
  EXPECT_EQ(economy().dailyStreak(), 1);
}

TEST_F(EconomyCoreTest, ANeverTrustedClockShowsNoChallenge) {
  network = std::nullopt;
  Launch();
  EXPECT_EQ(economy().Challenge(), std::nullopt);
}

TEST_F(EconomyCoreTest, GoodReceiptsAreCreditedOnceAndRefusedOnesAreFailuresNotPurchases) {
  Launch();
  testing::DevLogCapture errors;
  StandInStore store;
  const CoinPack& pack = economy().rules().packs.front();

  const std::string good = store.Buy(pack);
  auto bought = economy().CompletePurchase("coins_small", good);
  ASSERT_TRUE(bought) << bought.error();
  EXPECT_EQ(bought.value().coins, BigValue(1000.0));
  EXPECT_EQ(coins(), 1000);
  EXPECT_EQ(Sent("SendPurchaseEvent", "coins_small"), 1) << "the analytics platform has it";
  EXPECT_THAT(errors.Messages(), ::testing::IsEmpty());

  const struct {
    StandInOutcome outcome;
    const char* failure;
    const char* line;
  } refused[] = {
      {StandInOutcome::NoTransactionId, "the store's receipt was refused",
       "Invalid transaction ID"},
      {StandInOutcome::Unsigned, "the store's receipt was refused", "Invalid Google Play Receipt"},
      {StandInOutcome::Unreadable, "unreadable receipt", ""},
  };
  for (const auto& r : refused) {
    errors.lines.clear();
    auto result = economy().CompletePurchase("coins_small", store.Buy(pack, r.outcome));
    ASSERT_FALSE(result);
    EXPECT_THAT(result.error(), HasSubstr(r.failure));
    if (*r.line) {
      ASSERT_EQ(errors.lines.size(), 1u);
      EXPECT_THAT(errors.lines[0].message, HasSubstr(r.line));
    }
  }
  EXPECT_EQ(coins(), 1000) << "nothing refused is credited";
  EXPECT_EQ(Sent("SendPurchaseEvent", "coins_small"), 1) << "nor reported as a purchase";
  EXPECT_EQ(Sent("SendEvent", EconomyEventNames::PURCHASE_REFUSED), 3);

  // A receipt handed over again (a store plugin that repeats itself) is not paid twice, also
  // after a restart.
  Relaunch();
  EXPECT_EQ(economy().CompletePurchase("coins_small", good).error(),
            "this purchase was credited before");
  EXPECT_EQ(economy().CompletePurchase("coins_huge", store.Buy(pack)).error(), "no such coin pack");
  EXPECT_EQ(coins(), 1000);
}

}  // namespace
}  // namespace velmora::game
