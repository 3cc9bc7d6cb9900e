#include "game/screens/shop_screen.h"

#include <cstdio>

#include "core/core.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "game/economy/coin_text.h"
#include "game/economy/game_economy.h"
#include "game/screens/shop_row.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {

// The cast to unsigned char is required: std::toupper has undefined behaviour for negative values,
// which a plain char can hold for bytes above 127.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Failure(const std::string& text) {
  return "<color=#FF6B6B>" + text + "</color>";
}

}  // namespace

void ShopScreen::Start() {
  if (panel && !isOpen()) panel->SetActive(false);
}

// The visit comes before Refresh, so that the balance and the workshop line drawn on opening
// already reflect it. The status of an earlier visit is cleared in between.
void ShopScreen::Open() {
  if (GameEconomy* economy = GameEconomy::Running()) economy->VisitWorkshop();
  status_.clear();
  if (panel) panel->SetActive(true);
  Refresh();
}

void ShopScreen::Close() {
  if (panel) panel->SetActive(false);
}

bool ShopScreen::isOpen() const {
  return panel && panel->activeSelf();
}

// The order of the cases matters: a payout is reported even if the time is not trusted now, and
// only without one does the line tell waiting from earning. snprintf cuts a text that would not
// fit the buffer.
std::string ShopScreen::WorkshopLine(const GameEconomy& economy, bool trusted) {
  char text[160];
  const EconomyRules& r = economy.rules();
  if (const std::optional<WorkshopVisit>& paid = economy.lastPayout()) {
    std::snprintf(text, sizeof text, "WORKSHOP: +%s for %.1f h away",
                  CoinText(paid->payout).c_str(), paid->hoursPaid);
  } else if (!trusted) {
    std::snprintf(text, sizeof text, "WORKSHOP: waits for the network time to pay");
  } else {
    // The rate shown includes the coin multiplier: an income of 50 an hour with a multiplier of
    // 1.2 is announced as 60.
    std::snprintf(text, sizeof text, "WORKSHOP: %s an hour while you are away (%.0f h at most)",
                  CoinText(BigValue(r.workshopIncomePerHour * economy.CoinMultiplier())).c_str(),
                  static_cast<double>(r.workshopCapHours));
  }
  return text;
}

void ShopScreen::Refresh() {
  const GameEconomy* economy = GameEconomy::Running();
  if (!economy) return;
  if (engine::Text* t = balanceText.Get()) t->SetText(CoinText(economy->coins()) + " COINS");
  if (engine::Text* t = workshopText.Get()) {
    // Having no Core counts as untrusted time, so the line then says that the workshop is waiting,
    // unless there is a payout to report.
    const Core* core = Core::Instance();
    t->SetText(WorkshopLine(*economy, core && core->TimeConfidenceHigh()));
  }
  for (const engine::Handle<ShopRow>& row : rows) {
    if (ShopRow* r = row.Get()) r->Show(*economy);
  }
  const std::vector<CoinPack>& packs = economy->rules().packs;
  // Labels and packs are matched by position. A label beyond the last pack keeps its present text,
  // and a pack beyond the last label is not shown.
  for (std::size_t i = 0; i < packLabels.size(); ++i) {
    engine::Text* t = packLabels[i].Get();
    if (!t || i >= packs.size()) continue;
    char price[32];
    std::snprintf(price, sizeof price, "%.2f %s", packs[i].price, packs[i].currencyCode.c_str());
    t->SetText(packs[i].title + " +" + CoinText(BigValue(packs[i].coins)) + "  " + price);
  }
  if (engine::Text* t = statusText.Get()) t->SetText(status_);
}

void ShopScreen::SetStatus(std::string text) {
  status_ = std::move(text);
  Refresh();
}

// The rule is looked up only for its title, with the id standing in when there is none. Whether
// the purchase goes through is decided by BuyUpgrade, whose value is the new level and whose error
// becomes the failure text.
void ShopScreen::Buy(const std::string& upgrade) {
  GameEconomy* economy = GameEconomy::Running();
  if (!economy) return;
  const UpgradeRule* rule = economy->rules().FindUpgrade(upgrade);
  platform::Result<int32_t> bought = economy->BuyUpgrade(upgrade);
  const std::string name = rule ? rule->title : upgrade;
  if (bought) {
    SetStatus(name + " NOW LV " + std::to_string(bought.value()));
  } else {
    SetStatus(Failure(name + ": " + Upper(bought.error())));
  }
}

// The sign and range of the index are checked before the cast to size_t, which would turn -1 into
// a huge number. An index without a pack does nothing and leaves the status as it was.
void ShopScreen::BuyWith(int index, StandInOutcome outcome) {
  GameEconomy* economy = GameEconomy::Running();
  if (!economy || index < 0 || index >= static_cast<int>(economy->rules().packs.size())) return;
  // A copy, so the title used in the message below does not depend on the rules' list staying
  // unchanged during the purchase.
  const CoinPack pack = economy->rules().packs[static_cast<std::size_t>(index)];
  platform::Result<PackPurchase> bought =
      economy->CompletePurchase(pack.productId, store_.Buy(pack, outcome));
  // The amount announced is the one the economy returned, not the one listed in the pack.
  if (bought) {
    SetStatus("+" + CoinText(bought.value().coins) + " COINS: " + pack.title);
  } else {
    SetStatus(Failure("PURCHASE FAILED: " + Upper(bought.error())));
  }
}

void ShopScreen::BuyPack(int index) {
  BuyWith(index, StandInOutcome::Approved);
}

// Takes the same path as a real press on the first pack; only the outcome asked of the store
// differs.
void ShopScreen::BuyRefused() {
  BuyWith(0, StandInOutcome::NoTransactionId);
}

// BuyPack needs an index and is not registered; the wrappers for the first and second pack, which
// take no argument, are registered instead.
void ShopScreen::Reflect(platform::TypeBuilder<ShopScreen>& t) {
  t.Base<engine::Behaviour>()
      .Field("panel", &ShopScreen::panel)
      .Field("balanceText", &ShopScreen::balanceText)
      .Field("workshopText", &ShopScreen::workshopText)
      .Field("statusText", &ShopScreen::statusText)
      .Field("rows", &ShopScreen::rows)
      .Field("packLabels", &ShopScreen::packLabels)
      .Method("Open", &ShopScreen::Open)
      .Method("Close", &ShopScreen::Close)
      .Method("BuyFirstPack", &ShopScreen::BuyFirstPack)
      .Method("BuySecondPack", &ShopScreen::BuySecondPack)
      .Method("BuyRefused", &ShopScreen::BuyRefused);
}

}  // namespace velmora::game
