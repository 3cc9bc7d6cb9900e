#pragma once
// The JSON forms of what the analytics platforms receive: an event's parameters and a purchase
// record, with values in their JSON kinds (sdk/facebook/json_value.h). The platforms that write
// or send calls as JSON share them, so every back end sees the same members.

#include <nlohmann/json.hpp>

#include "analytics/analytics_data.h"

namespace velmora {

class PurchaseEventData;

/// {"key": value, ...} in the dictionary's order.
[[nodiscard]] nlohmann::ordered_json AnalyticsDataJson(const AnalyticsData& data);

/// {"price", "productId", "quantity", "revenueType", "currencyCode", "transactionId",
///  "additionalInfo"}; absent texts and a missing receipt or dictionary are null.
[[nodiscard]] nlohmann::ordered_json PurchaseJson(const PurchaseEventData& purchase);

}  // namespace velmora
