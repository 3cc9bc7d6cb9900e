/*
 * Builds receipts as JSON nested in strings: the purchase is dumped into the payload and the
 * payload into the wrapper, so a reader parses three times.
 */
#include "game/economy/stand_in_store.h"

#include <nlohmann/json.hpp>

#include "game/economy/economy_rules.h"

namespace velmora::game {

std::string StandInStore::Buy(const CoinPack& pack, StandInOutcome outcome) {
  // Leaves before the counter moves; each other outcome uses up a number, giving standin.1, then
  // standin.2.
  if (outcome == StandInOutcome::Unreadable) return "<purchase cancelled>";
  const std::string transaction = "standin." + std::to_string(next_++);
  nlohmann::json purchase = {{"orderId", transaction},
                             {"productId", pack.productId},
                             {"purchaseState", 0},
                             {"purchaseToken", "standin-token-" + transaction}};
  nlohmann::json payload = {{"json", purchase.dump()}};
  if (outcome != StandInOutcome::Unsigned) payload["signature"] = "standin-signature";
  nlohmann::json wrapper = {{"Store", "GooglePlay"}, {"Payload", payload.dump()}};
  if (outcome != StandInOutcome::NoTransactionId) wrapper["TransactionID"] = transaction;
  return wrapper.dump();
}

}  // namespace velmora::game
