#pragma once
// EconomyRules: the economy asset's tuning (content/assets/game/economy/game_economy.json): what a
// cut, a combo step and a star are worth, the upgrades with their geometric costs and their
// effects, the workshop's income and cap, the daily challenge's reward, and the store's coin
// packs. Plain data read by GameEconomy and the balance simulation; the functions below are the
// only place the cost and effect formulas live. Thread-agnostic (no state).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bignum/big_value.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

/// The ids of the upgrades whose effects reach play (UpgradeEffects reads them by these ids).
struct UpgradeIds {
  static constexpr std::string_view BLADE_SIZE = "bladeSize";
  static constexpr std::string_view THROW_STRENGTH = "throwStrength";
  static constexpr std::string_view RETURN_SPEED = "returnSpeed";
  static constexpr std::string_view EXTRA_HEART = "extraHeart";
  static constexpr std::string_view COIN_MULTIPLIER = "coinMultiplier";
};

/// One upgrade: level 0 is the unbought state; buying level L + 1 costs
/// baseCost x costGrowth^L coins.
struct UpgradeRule {
  std::string id;         ///< one of UpgradeIds
  std::string title;      ///< shown in the shop ("BLADE SIZE")
  int32_t maxLevel = 10;  ///< 0: no limit (the cost keeps growing past any double)
  double baseCost = 50;
  double costGrowth = 1.5;  ///< > 1
  /// Per level: the factor (1 + effectPerLevel)^level for sizes, strengths, speeds and the coin
  /// multiplier; whole hearts per level for the extra heart.
  float effectPerLevel = 0.1f;

  static void Reflect(platform::TypeBuilder<UpgradeRule>& t);
};

/// A coin pack sold by the store.
struct CoinPack {
  std::string productId;  ///< the store's id ("coins_small")
  std::string title;
  double coins = 1000;
  double price = 0.99;  ///< in currencyCode
  std::string currencyCode = "USD";

  static void Reflect(platform::TypeBuilder<CoinPack>& t);
};

struct EconomyRules {
  double coinsPerCut = 5;
  /// Each combo step past the first adds this share of a cut's coins (combo 3 at 0.5: x2).
  float comboBonus = 0.5f;
  /// The level's purse at the win is multiplied by 1 + starBonus x (stars - 1).
  float starBonus = 0.5f;
  double winBonus = 20;  ///< added to the purse of every win before the stars
  std::vector<UpgradeRule> upgrades;
  double workshopIncomePerHour = 40;  ///< before the coin multiplier
  float workshopCapHours = 8;         ///< hours of absence paid at most per visit
  double dailyReward = 150;           ///< a daily challenge's win, before the streak
  float dailyStreakBonus = 0.25f;     ///< per day of the streak past the first
  int32_t dailyStreakCap = 7;         ///< streak days that still raise the reward
  /// Build indices the daily challenge picks from (empty: every level from 1 to 5).
  std::vector<int32_t> dailyLevels;
  std::vector<CoinPack> packs;

  const UpgradeRule* FindUpgrade(std::string_view id) const;
  const CoinPack* FindPack(std::string_view productId) const;

  static void Reflect(platform::TypeBuilder<EconomyRules>& t);
};

/// The price of going from `level` to level + 1, whatever the size (a BigValue).
BigValue UpgradeCost(const UpgradeRule& rule, int32_t level);
/// Whether `level` is the last one (never for maxLevel 0).
bool IsMaxLevel(const UpgradeRule& rule, int32_t level);
/// (1 + effectPerLevel)^level: the factor a size, strength, speed or coin upgrade applies.
double UpgradeFactor(const UpgradeRule& rule, int32_t level);
/// Whole hearts a level of the extra-heart upgrade adds.
int32_t UpgradeHearts(const UpgradeRule& rule, int32_t level);

/// Coins of one cut at `combo` (1 for the first cut of a chain) under `multiplier`.
BigValue CoinsForCut(const EconomyRules& rules, int32_t combo, double multiplier);
/// A won level's payout: (purse + win bonus x multiplier) x the stars' factor.
BigValue CoinsForWin(const EconomyRules& rules, const BigValue& purse, int32_t stars,
                     double multiplier);

}  // namespace velmora::game
