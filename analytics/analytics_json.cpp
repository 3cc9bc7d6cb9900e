/*
 * Builds JSON objects from event parameters and purchase records; the purchase form embeds the
 * parameter form for its additional info.
 */
#include "analytics/analytics_json.h"

#include "analytics/purchase_event_data.h"
#include "sdk/facebook/json_value.h"

namespace velmora {

namespace {

nlohmann::ordered_json OptionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json AnalyticsDataJson(const AnalyticsData& data) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // Keys are unique in the dictionary, so each assignment appends a member and the ordered object
  // keeps the dictionary's order.
  for (const auto& [key, value] : data) out[key] = facebook::ValueToJson(value);
  return out;
}

nlohmann::ordered_json PurchaseJson(const PurchaseEventData& purchase) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // The order of these assignments is the order of the members in the output. Absent values are
  // written as null and not left out, so every record has the same seven members.
  out["price"] = purchase.price;
  out["productId"] = OptionalText(purchase.productId);
  out["quantity"] = purchase.quantity;
  out["revenueType"] = OptionalText(purchase.revenueType);
  out["currencyCode"] = OptionalText(purchase.currencyCode);
  // Two cases end in null here: no receipt at all, and a receipt without a transaction id.
  out["transactionId"] =
      purchase.receipt ? OptionalText(purchase.receipt->transactionId) : nlohmann::ordered_json(nullptr);
  out["additionalInfo"] = purchase.additionalInfo ? AnalyticsDataJson(*purchase.additionalInfo)
                                                  : nlohmann::ordered_json(nullptr);
  return out;
}

}  // namespace velmora
