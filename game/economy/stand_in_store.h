#pragma once
// StandInStore: the store the game sells coin packs through while no real store is wired in. No
// money moves; a purchase answers a receipt text in the common wrapper form a store plugin gives
// ({"Store", "TransactionID", "Payload"} with a Google Play payload of "json" and "signature"),
// which GameEconomy::CompletePurchase checks through the framework's purchase record. The
// outcomes other than Approved are the receipts a real store can hand back that must never be
// credited: tests and the shop's demonstration use them. Main thread (a counter of its own).

#include <cstdint>
#include <string>

namespace velmora::game {

struct CoinPack;

enum class StandInOutcome : int32_t {
  Approved = 0,         ///< a complete receipt with a fresh transaction id
  NoTransactionId = 1,  ///< the wrapper lacks its transaction id
  Unsigned = 2,         ///< the payload carries no signature
  Unreadable = 3,       ///< not a receipt at all (a broken plugin answer)
};

class StandInStore {
 public:
  /// The receipt of buying `pack`; every Approved receipt has a transaction id of its own.
  std::string Buy(const CoinPack& pack, StandInOutcome outcome = StandInOutcome::Approved);

 private:
  int64_t next_ = 1;
};

}  // namespace velmora::game
