/*
 * Builds the economy's analytics events and hands them to the tracker found in the running Core.
 * The tracker is looked up on every call and never cached, so a Core that stops or is replaced
 * leaves no stale pointer here. Earning and spending also refresh the balance property after their
 * event, which is why both take the balance as it stands after the change.
 */
#include "game/economy/economy_events.h"

#include <string>

#include "analytics/analytics_service.h"
#include "analytics/purchase_event_data.h"
#include "core/core.h"
#include "game/economy/coin_text.h"

namespace velmora::game {

AnalyticsService* RunningAnalytics() {
  Core* core = Core::Instance();
  // A Core that is still starting counts as having no tracker, so events raised during its start
  // are dropped, not queued.
  if (!core || !core->IsInitialized() || !core->services()) return nullptr;
  // Walked by hand: the locator's lookup writes an error line for a Core without analytics
  // (test Cores, tools), and a missing tracker is no error of the economy's.
  for (IVelmoraService* service : core->services()->Services()) {
    // The first service of this type in the locator's order wins.
    if (auto* analytics = dynamic_cast<AnalyticsService*>(service)) return analytics;
  }
  return nullptr;
}

namespace {

void Send(std::string_view name, const AnalyticsData& data) {
  if (AnalyticsService* analytics = RunningAnalytics())
    analytics->SendCustomEvent(std::string(name), data);
}

void SetBalance(const BigValue& balance) {
  if (AnalyticsService* analytics = RunningAnalytics())
    analytics->SetProperty(std::string(EconomyEventNames::COINS_PROPERTY), balance.ToDouble());
}

}  // namespace

// The caller must change the balance first: earning 50 on top of 100 passes amount 50 and balance
// 150.
void SendCoinsEarned(std::string_view source, const BigValue& amount, const BigValue& balance) {
  Send(EconomyEventNames::COINS_EARNED, {{"source", std::string(source)},
                                         {"amount", amount.ToDouble()},
                                         {"amountText", CoinText(amount)},
                                         {"balance", balance.ToDouble()}});
  SetBalance(balance);
}

void SendCoinsSpent(std::string_view item, const BigValue& amount, const BigValue& balance) {
  Send(EconomyEventNames::COINS_SPENT, {{"item", std::string(item)},
                                        {"amount", amount.ToDouble()},
                                        {"amountText", CoinText(amount)},
                                        {"balance", balance.ToDouble()}});
  SetBalance(balance);
}

// The level is the one just reached: going from 2 to 3 reports level 3 with the price paid at
// level 2. The same coins are also reported by SendCoinsSpent, so adding up both events counts
// them twice.
void SendUpgradeBought(std::string_view upgrade, int32_t level, const BigValue& cost) {
  Send(EconomyEventNames::UPGRADE_BOUGHT, {{"upgrade", std::string(upgrade)},
                                           {"level", level},
                                           {"cost", cost.ToDouble()},
                                           {"costText", CoinText(cost)}});
}

// Takes the hours actually paid. GameEconomy has already reported this amount as coins earned from
// "workshop", so this event adds detail and leaves the balance property alone.
void SendWorkshopPayout(double hours, const BigValue& amount) {
  Send(EconomyEventNames::WORKSHOP_PAYOUT,
       {{"hours", hours}, {"amount", amount.ToDouble()}, {"amountText", CoinText(amount)}});
}

void SendDailyStarted(std::string_view date) {
  if (AnalyticsService* analytics = RunningAnalytics()) {
    // The date becomes part of the id, giving for example "daily_2027-01-05", so each day's
    // challenge is timed under its own name.
    const std::string id = std::string(EconomyEventNames::DAILY_EVENT_PREFIX) + std::string(date);
    analytics->standardEvents().SendTimedEventStarted(id);
  }
}

// The streak is the one that includes this win. The reward also went out as coins earned from
// "daily".
void SendDailyCompleted(std::string_view date, int32_t buildIndex, std::string_view twist,
                        int32_t streak, const BigValue& reward) {
  Send(EconomyEventNames::DAILY_COMPLETED, {{"date", std::string(date)},
                                            {"level", buildIndex},
                                            {"twist", std::string(twist)},
                                            {"streak", streak},
                                            {"reward", reward.ToDouble()}});
}

void SendPurchase(const PurchaseEventData& purchase) {
  if (AnalyticsService* analytics = RunningAnalytics()) analytics->SendPurchaseEvent(purchase);
}

// GameEconomy passes short fixed reasons here and keeps the parser's own error text for its
// returned failure.
void SendPurchaseRefused(std::string_view productId, std::string_view reason) {
  Send(EconomyEventNames::PURCHASE_REFUSED,
       {{"productId", std::string(productId)}, {"reason", std::string(reason)}});
}

}  // namespace velmora::game
