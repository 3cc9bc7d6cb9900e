// Coins and upgrade costs in big numbers: the text the player reads, and costs that keep growing,
// showing and comparing as numbers past the largest double.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bignum/big_value.h"
#include "game/economy/coin_text.h"
#include "game/economy/economy_rules.h"

namespace velmora::game {
namespace {

TEST(CoinText, ShowsThreeTruncatedDigitsAndTheUnitOfTheExponentTable) {
  const struct {
    BigValue coins;
    const char* text;
  } cases[] = {
      {BigValue(0.0), "0"},
      {BigValue(7.9), "7"},  // whole coins only, never rounded up
      {BigValue(950.0), "950"},
      {BigValue(999.99), "999"},
      {BigValue(1000.0), "1.00K"},
      {BigValue(12'599.0), "12.5K"},
      {BigValue(999'999.0), "999K"},
      {BigValue(3.4e6), "3.40M"},
      {BigValue(2.5e9), "2.50B"},
      {BigValue(1.0e12), "1.00T"},
      {BigValue(1.0e15), "1.00a"},  // the letter notation starts at 10^15
      {BigValue(4.56e92), "456z"},
      {BigValue(3.4e93), "3.40aa"},
      {BigValue(1.5e300), "1.50cr"},
      {BigValue::FromCore(2.5, 330), "2.50db"},  // past the largest double
      {BigValue::FromCore(1.0, 2118), "1.00zz"},
      {BigValue::FromCore(1.0, 2121), "1.00.INF"},
      {BigValue::FromCore(4.2, 7), "42.0M"},  // an exponent off the unit steps
      {BigValue::MaxValue(), "10.0.INF"},     // 10^2147483647: ten of the unit 10^2147483646
      {BigValue(-5.0), "0"},
      {BigValue(std::nan("")), "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoinText(c.coins), c.text) << c.coins.coreValue << "e" << c.coins.coreExponent;
  }
}

TEST(CoinText, AnUnnormalisedAmountReadsAsTheNumberItIs) {
  EXPECT_EQ(CoinText(BigValue::FromCore(2500, 327)), "2.50db");
  EXPECT_EQ(CoinText(BigValue::FromCore(0.5, 3)), "500");
}

UpgradeRule Endless() {
  return UpgradeRule{
      .id = "coinMultiplier", .title = "", .maxLevel = 0, .baseCost = 100, .costGrowth = 1.2};
}

// log10 of the price, worked out independently of BigValue.
double Log10Cost(const UpgradeRule& rule, int level) {
  return std::log10(rule.baseCost) + level * std::log10(rule.costGrowth);
}

double Log10(const BigValue& v) {
  return std::log10(v.coreValue) + v.coreExponent;
}

TEST(UpgradeCost, GrowsGeometricallyThroughAndPastTheDoubleRange) {
  const UpgradeRule rule = Endless();
  EXPECT_EQ(UpgradeCost(rule, 0), BigValue(100.0));
  EXPECT_EQ(CoinText(UpgradeCost(rule, 1)), "120");
  BigValue previous = UpgradeCost(rule, 0);
  for (int level = 1; level <= 6000; level += 7) {
    const BigValue cost = UpgradeCost(rule, level);
    if (level < 30) {
      // Prices below a thousand are whole coins, rounded down.
      EXPECT_NEAR(cost.ToDouble(), std::pow(10.0, Log10Cost(rule, level)), 1.0) << level;
    } else {
      EXPECT_NEAR(Log10(cost), Log10Cost(rule, level), 1e-9) << "level " << level;
    }
    EXPECT_TRUE(previous < cost) << "level " << level;
    EXPECT_EQ(cost.CompareTo(previous), 1);
    previous = cost;
  }
}

TEST(UpgradeCost, ACostPastTheLargestDoubleShowsAndComparesRight) {
  const UpgradeRule rule = Endless();
  // 100 x 1.2^3800 is about 10^302.9, 1.2^3900 about 10^310.8: the second is past any double.
  const BigValue below = UpgradeCost(rule, 3800);
  const BigValue past = UpgradeCost(rule, 3900);
  ASSERT_GT(Log10(past), 308.3);
  EXPECT_TRUE(std::isfinite(past.coreValue));
  EXPECT_TRUE(past > BigValue(1e308));
  EXPECT_TRUE(past > below);
  EXPECT_FALSE(below > past);
  EXPECT_TRUE(BigValue::MaxValue() > past);
  // About 6.4 x 10^310: 64.1 in the unit of 10^309 (group 103, letter code 98, "cu").
  EXPECT_EQ(CoinText(past), "64.1cu");
  // Affording it is a comparison of big numbers, not of saturated doubles.
  EXPECT_FALSE(BigValue(1.7e308) > past) << "the largest double cannot buy it";
  EXPECT_TRUE(BigValue::FromCore(64.2, 309) > past);
}

TEST(UpgradeEffect, FactorsCompoundAndHeartsCount) {
  const UpgradeRule size{.id = "bladeSize", .title = "", .maxLevel = 10, .effectPerLevel = 0.04f};
  EXPECT_DOUBLE_EQ(UpgradeFactor(size, 0), 1.0);
  EXPECT_NEAR(UpgradeFactor(size, 10), std::pow(1.04, 10), 1e-6);
  EXPECT_TRUE(IsMaxLevel(size, 10));
  EXPECT_FALSE(IsMaxLevel(size, 9));
  EXPECT_FALSE(IsMaxLevel(Endless(), 1'000'000));
  const UpgradeRule heart{.id = "extraHeart", .title = "", .maxLevel = 3, .effectPerLevel = 1};
  EXPECT_EQ(UpgradeHearts(heart, 0), 0);
  EXPECT_EQ(UpgradeHearts(heart, 3), 3);
}

TEST(LevelCoins, ACutCountsItsComboAndAWinItsStars) {
  EconomyRules rules;
  rules.coinsPerCut = 5;
  rules.comboBonus = 0.5f;
  rules.winBonus = 20;
  rules.starBonus = 0.5f;
  EXPECT_EQ(CoinsForCut(rules, 1, 1.0), BigValue(5.0));
  EXPECT_EQ(CoinsForCut(rules, 3, 1.0), BigValue(10.0));
  EXPECT_EQ(CoinsForCut(rules, 3, 2.0), BigValue(20.0));
  // (purse 30 + win 20) x stars: 1 -> 50, 2 -> 75, 3 -> 100.
  EXPECT_EQ(CoinsForWin(rules, BigValue(30.0), 1, 1.0), BigValue(50.0));
  EXPECT_EQ(CoinsForWin(rules, BigValue(30.0), 2, 1.0), BigValue(75.0));
  EXPECT_EQ(CoinsForWin(rules, BigValue(30.0), 3, 1.0), BigValue(100.0));
  EXPECT_EQ(CoinsForWin(rules, BigValue(30.0), 9, 1.0), BigValue(100.0)) << "three stars at most";
}

}  // namespace
}  // namespace velmora::game
