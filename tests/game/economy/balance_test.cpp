// The shipped economy's balance over a simulated month: a player who replays levels (and looks in
// twice a day, and plays the daily challenge) affords the next upgrade at a steady pace: never a
// wall of days without one, never a runaway of purchases. Prints the month's figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "engine/content.h"
#include "engine/testing/test_world.h"
#include "game/economy/coin_text.h"
#include "game/economy/economy_rules.h"
#include "game/economy/game_economy.h"
#include "game/economy/register_economy_types.h"

namespace velmora::game {
namespace {

// A month of a casual player by the shipped rules: a fixed pattern, so the figures repeat.
struct Player {
  const EconomyRules& rules;
  BigValue coins;
  int levels[8] = {};  // upgrade levels, by rule index
  int bought = 0;

  double Multiplier() const {
    const UpgradeRule* r = rules.FindUpgrade(UpgradeIds::COIN_MULTIPLIER);
    return r ? UpgradeFactor(*r, levels[r - rules.upgrades.data()]) : 1.0;
  }
  // The cheapest next level of any upgrade.
  std::optional<size_t> Cheapest() const {
    std::optional<size_t> best;
    for (size_t i = 0; i < rules.upgrades.size(); ++i) {
      if (IsMaxLevel(rules.upgrades[i], levels[i])) continue;
      if (!best || UpgradeCost(rules.upgrades[i], levels[i]) <
                       UpgradeCost(rules.upgrades[*best], levels[*best]))
        best = i;
    }
    return best;
  }
  int BuyWhatCanBeAfforded() {
    int n = 0;
    while (std::optional<size_t> i = Cheapest()) {
      const BigValue cost = UpgradeCost(rules.upgrades[*i], levels[*i]);
      if (coins < cost) break;
      coins = coins - cost;
      coins.MakeSafe();
      ++levels[*i];
      ++n;
    }
    bought += n;
    return n;
  }
  // One level: five to nine cuts in chains of one to three, one to three stars.
  void PlayLevel(std::mt19937& rng) {
    const int cuts = std::uniform_int_distribution<int>(5, 9)(rng);
    BigValue purse;
    int combo = 0;
    for (int c = 0; c < cuts; ++c) {
      combo = std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? 1 : combo + 1;
      purse = purse + CoinsForCut(rules, combo, Multiplier());
    }
    const int stars = std::uniform_int_distribution<int>(1, 3)(rng);
    coins = coins + CoinsForWin(rules, purse, stars, Multiplier());
    coins.MakeSafe();
  }
};

TEST(EconomyBalance, AReplayingPlayerAffordsTheNextUpgradeAtASteadyPaceForAMonth) {
  engine::testing::TestWorld world(
      {.contentRoot = VELMORA_SOURCE_DIR "/content", .registerTypes = {&RegisterEconomyTypes}});
  const GameEconomy* asset =
      world.runtime().content().Asset<GameEconomy>("assets/game/economy/game_economy.json");
  ASSERT_NE(asset, nullptr);
  const EconomyRules& rules = asset->Settings();
  ASSERT_EQ(rules.upgrades.size(), 5u);

  Player player{.rules = rules, .coins = BigValue()};
  std::mt19937 rng(7);
  constexpr int kDays = 30;
  constexpr int kLevelsPerDay = 8;
  int levelsSinceLast = 0;
  int longestGap = 0;   // levels played between two purchases
  int mostAtOnce = 0;   // purchases after one payout
  int daysWithout = 0;  // days without a purchase
  int weekly[4] = {};   // purchases in each of the first four weeks
  std::printf("day  coins   bought  multiplier  next cost\n");
  for (int day = 1; day <= kDays; ++day) {
    const int before = player.bought;
    // Two looks at the workshop a day, each after the eight-hour cap.
    for (int look = 0; look < 2; ++look) {
      player.coins = player.coins + BigValue(rules.workshopIncomePerHour * player.Multiplier() *
                                             rules.workshopCapHours);
      mostAtOnce = std::max(mostAtOnce, player.BuyWhatCanBeAfforded());
    }
    const int streak = std::min(day, rules.dailyStreakCap);
    player.coins =
        player.coins + BigValue(rules.dailyReward * (1 + rules.dailyStreakBonus * (streak - 1)) *
                                player.Multiplier());
    for (int l = 0; l < kLevelsPerDay; ++l) {
      player.PlayLevel(rng);
      ++levelsSinceLast;
      const int n = player.BuyWhatCanBeAfforded();
      mostAtOnce = std::max(mostAtOnce, n);
      if (n > 0) {
        longestGap = std::max(longestGap, levelsSinceLast);
        levelsSinceLast = 0;
      }
    }
    if (player.bought == before) ++daysWithout;
    if (day <= 28) weekly[(day - 1) / 7] += player.bought - before;
    const std::optional<size_t> next = player.Cheapest();
    std::printf(
        "%3d  %-7s %3d     x%-9.2f %s %s\n", day, CoinText(player.coins).c_str(),
        player.bought - before, player.Multiplier(),
        next ? CoinText(UpgradeCost(rules.upgrades[*next], player.levels[*next])).c_str() : "-",
        next ? rules.upgrades[*next].title.c_str() : "");
  }
  longestGap = std::max(longestGap, levelsSinceLast);
  std::printf("upgrades bought: %d; longest wait: %d levels; most at once: %d; days without: %d\n",
              player.bought, longestGap, mostAtOnce, daysWithout);
  std::printf("bought by week: %d %d %d %d\n", weekly[0], weekly[1], weekly[2], weekly[3]);
  // No wall: something to buy every day or two of play.
  EXPECT_LE(longestGap, 2 * kLevelsPerDay);
  EXPECT_LE(daysWithout, 3);
  // No runaway: one payout never buys a pile of upgrades, the pace does not speed up from week
  // to week (the last week buys no more than the first), and there is always a next price.
  EXPECT_LE(mostAtOnce, 4);
  EXPECT_LE(weekly[3], weekly[0]);
  EXPECT_GE(weekly[3], 7) << "still about one a day in the fourth week";
  EXPECT_TRUE(player.Cheapest().has_value());
}

}  // namespace
}  // namespace velmora::game
