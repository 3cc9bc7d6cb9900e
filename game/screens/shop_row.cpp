/*
 * Fills one shop line from the economy's rules and the level owned, and passes a press of its
 * button to the shop together with the upgrade's id. The row changes no coins or levels itself:
 * the shop does the buying and then calls Show on its rows again.
 */
#include "game/screens/shop_row.h"

#include <cstdio>

#include "engine/ui/text.h"
#include "game/economy/coin_text.h"
#include "game/economy/game_economy.h"
#include "game/screens/shop_screen.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void ShopRow::Buy() {
  if (ShopScreen* s = shop.Get()) s->Buy(upgrade);
}

// Hearts are counted and the other upgrades are shown as a factor: 1 gives "+1 HEART", 2 gives "+2
// HEARTS", and a factor of 1.125 or so is cut to two decimals. An unknown id gives an empty text.
std::string ShopRow::EffectText(const GameEconomy& economy, const std::string& upgrade, int level) {
  const UpgradeRule* rule = economy.rules().FindUpgrade(upgrade);
  if (!rule) return "";
  char text[48];
  if (upgrade == UpgradeIds::EXTRA_HEART) {
    std::snprintf(text, sizeof text, "+%d HEART%s", UpgradeHearts(*rule, level),
                  UpgradeHearts(*rule, level) == 1 ? "" : "S");
  } else {
    std::snprintf(text, sizeof text, "x%.2f", UpgradeFactor(*rule, level));
  }
  return text;
}

void ShopRow::Show(const GameEconomy& economy) {
  const UpgradeRule* rule = economy.rules().FindUpgrade(upgrade);
  if (!rule) return;
  const int level = economy.Level(upgrade);
  if (engine::Text* t = title.Get()) t->SetText(rule->title);
  if (engine::Text* d = detail.Get()) {
    std::string levels = "LV " + std::to_string(level);
    // A maxLevel of zero or less leaves the limit out: "LV 3" instead of "LV 3/10".
    if (rule->maxLevel > 0) levels += "/" + std::to_string(rule->maxLevel);
    d->SetText(levels + "  " + EffectText(economy, upgrade, level));
  }
  if (engine::Text* p = price.Get()) {
    // No next cost means the last level is reached. A price above the balance is still shown, but
    // in half-transparent white; having exactly the price counts as enough.
    std::optional<BigValue> cost = economy.NextCost(upgrade);
    if (!cost) {
      p->SetText("MAX");
    } else if (economy.coins() < *cost) {
      p->SetText("<color=#FFFFFF80>" + CoinText(*cost) + "</color>");
    } else {
      p->SetText(CoinText(*cost));
    }
  }
}

void ShopRow::Reflect(platform::TypeBuilder<ShopRow>& t) {
  t.Base<engine::Behaviour>()
      .Field("upgrade", &ShopRow::upgrade)
      .Field("title", &ShopRow::title)
      .Field("detail", &ShopRow::detail)
      .Field("price", &ShopRow::price)
      .Field("shop", &ShopRow::shop)
      .Method("Buy", &ShopRow::Buy);
}

}  // namespace velmora::game
