/*
 * Holds the economy's formulas as stateless functions over the tuning data, plus lookups into its
 * lists. Prices and payouts are BigValues rounded down to whole coins at the last step, while a
 * single cut's coins stay fractional. Levels below 0 are treated as 0 in the price and effect
 * formulas.
 */
#include "game/economy/economy_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/registry/type_registry.h"

namespace velmora::game {

void UpgradeRule::Reflect(platform::TypeBuilder<UpgradeRule>& t) {
  t.Field("id", &UpgradeRule::id)
      .Field("title", &UpgradeRule::title)
      .Field("maxLevel", &UpgradeRule::maxLevel)
      .Field("baseCost", &UpgradeRule::baseCost)
      .Field("costGrowth", &UpgradeRule::costGrowth)
      .Field("effectPerLevel", &UpgradeRule::effectPerLevel);
}

void CoinPack::Reflect(platform::TypeBuilder<CoinPack>& t) {
  t.Field("productId", &CoinPack::productId)
      .Field("title", &CoinPack::title)
      .Field("coins", &CoinPack::coins)
      .Field("price", &CoinPack::price)
      .Field("currencyCode", &CoinPack::currencyCode);
}

void EconomyRules::Reflect(platform::TypeBuilder<EconomyRules>& t) {
  t.Field("coinsPerCut", &EconomyRules::coinsPerCut)
      .Field("comboBonus", &EconomyRules::comboBonus)
      .Field("starBonus", &EconomyRules::starBonus)
      .Field("winBonus", &EconomyRules::winBonus)
      .Field("upgrades", &EconomyRules::upgrades)
      .Field("workshopIncomePerHour", &EconomyRules::workshopIncomePerHour)
      .Field("workshopCapHours", &EconomyRules::workshopCapHours)
      .Field("dailyReward", &EconomyRules::dailyReward)
      .Field("dailyStreakBonus", &EconomyRules::dailyStreakBonus)
      .Field("dailyStreakCap", &EconomyRules::dailyStreakCap)
      .Field("dailyLevels", &EconomyRules::dailyLevels)
      .Field("packs", &EconomyRules::packs);
}

const UpgradeRule* EconomyRules::FindUpgrade(std::string_view id) const {
  auto it = std::find_if(upgrades.begin(), upgrades.end(),
                         [&](const UpgradeRule& u) { return u.id == id; });
  // Points into the vector itself, so the result is valid only until the list is changed or
  // reloaded. With duplicate ids the first entry is used.
  return it == upgrades.end() ? nullptr : &*it;
}

const CoinPack* EconomyRules::FindPack(std::string_view productId) const {
  auto it = std::find_if(packs.begin(), packs.end(),
                         [&](const CoinPack& p) { return p.productId == productId; });
  return it == packs.end() ? nullptr : &*it;
}

BigValue UpgradeCost(const UpgradeRule& rule, int32_t level) {
  // Powered as a BigValue: an endless upgrade's price passes the largest double after a few
  // thousand levels and must still grow, show and compare as a number.
  BigValue cost =
      BigValue(rule.baseCost) * BigValue::Pow(BigValue(rule.costGrowth), std::max(level, 0));
  cost.MakeSafe();
  // Each price is computed from the base and floored once, so rounding does not build up from
  // level to level: 50 at growth 1.5 and level 2 is 112.5, sold at 112.
  return cost.Floored();
}

bool IsMaxLevel(const UpgradeRule& rule, int32_t level) {
  // With maxLevel 10, level 9 can still be upgraded and level 10 cannot.
  return rule.maxLevel > 0 && level >= rule.maxLevel;
}

double UpgradeFactor(const UpgradeRule& rule, int32_t level) {
  // Levels compound: 0.1 per level gives 1.331 at level 3, not 1.3. Level 0 gives exactly 1, so an
  // unbought upgrade has no effect.
  return std::pow(1.0 + static_cast<double>(rule.effectPerLevel), std::max(level, 0));
}

int32_t UpgradeHearts(const UpgradeRule& rule, int32_t level) {
  // Hearts add up linearly and are rounded to the nearest whole, so 1 per level gives 3 at level
  // 3.
  return static_cast<int32_t>(std::lround(rule.effectPerLevel * std::max(level, 0)));
}

BigValue CoinsForCut(const EconomyRules& rules, int32_t combo, double multiplier) {
  // Combo 0 and combo 1 both give factor 1; at a bonus of 0.5, combo 3 gives 2, so 5 coins become
  // 10 before the multiplier.
  double comboFactor = 1.0 + rules.comboBonus * std::max(combo - 1, 0);
  return BigValue(rules.coinsPerCut * comboFactor) * BigValue(multiplier);
}

BigValue CoinsForWin(const EconomyRules& rules, const BigValue& purse, int32_t stars,
                     double multiplier) {
  double starFactor = 1.0 + rules.starBonus * std::clamp(stars - 1, 0, 2);
  // Only the win bonus takes the multiplier here, because the purse's cuts already had it applied.
  // Stars are held to 1..3: a purse of 45, bonus 20, multiplier 1 and three stars at 0.5 pay (45 +
  // 20) x 2 = 130.
  BigValue total = (purse + BigValue(rules.winBonus) * BigValue(multiplier)) * BigValue(starFactor);
  total.MakeSafe();
  return total.Floored();
}

}  // namespace velmora::game
