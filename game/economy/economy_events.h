#pragma once
// The economy's analytics: coins earned and spent, upgrades, the workshop's payouts and the daily
// challenge, sent through the running Core's analytics service (so consent and the tracking
// switch apply as for every event). Amounts go as a number (saturating at the largest double)
// and as the coin text the player saw. Without a running analytics service nothing is sent and
// nothing is logged. Main thread.

#include <cstdint>
#include <string_view>

#include "bignum/big_value.h"

namespace velmora {
class AnalyticsService;
class PurchaseEventData;
}  // namespace velmora

namespace velmora::game {

struct EconomyEventNames {
  static constexpr std::string_view COINS_EARNED = "coins_earned";
  static constexpr std::string_view COINS_SPENT = "coins_spent";
  static constexpr std::string_view UPGRADE_BOUGHT = "upgrade_bought";
  static constexpr std::string_view WORKSHOP_PAYOUT = "workshop_payout";
  static constexpr std::string_view DAILY_COMPLETED = "daily_challenge_complete";
  static constexpr std::string_view PURCHASE_REFUSED = "purchase_refused";
  /// The standard "eventStarted" names a daily challenge by this prefix and its date.
  static constexpr std::string_view DAILY_EVENT_PREFIX = "daily_";
  /// User property: the balance after every change.
  static constexpr std::string_view COINS_PROPERTY = "coins_Balance";
};

/// The running Core's analytics service, or null; logs nothing when there is none.
AnalyticsService* RunningAnalytics();

void SendCoinsEarned(std::string_view source, const BigValue& amount, const BigValue& balance);
void SendCoinsSpent(std::string_view item, const BigValue& amount, const BigValue& balance);
void SendUpgradeBought(std::string_view upgrade, int32_t level, const BigValue& cost);
void SendWorkshopPayout(double hours, const BigValue& amount);
void SendDailyStarted(std::string_view date);
void SendDailyCompleted(std::string_view date, int32_t buildIndex, std::string_view twist,
                        int32_t streak, const BigValue& reward);
void SendPurchase(const PurchaseEventData& purchase);
void SendPurchaseRefused(std::string_view productId, std::string_view reason);

}  // namespace velmora::game
