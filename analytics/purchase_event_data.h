#pragma once
// PurchaseEventData: an immutable purchase record for the analytics platforms, checked once when
// it is built. The verdict is `isValid`; an invalid record has written exactly one error line
// "[Analytics] Purchase event data not valid: <reason> (expected: <...>, got: <...>)" under
// "AnalyticsCore" and is dropped by the analytics service. The check guards the quality of
// analytics data only; it unlocks nothing.
//
// The receipt text is the store receipt in the common JSON wrapper form
// {"Store": ..., "TransactionID": ..., "Payload": ...} (member names matched without regard to
// case); the record always reads it as a Google Play receipt, whose payload is a JSON object with
// the members "json" (the purchase data) and "signature".
//
// Errors: a non-empty receipt text that is not a JSON object, a wrapper without a payload, or a
// payload that is not a JSON object (the literal null aside) makes construction fail with
// platform::FormatError carrying the parse error. Callers that report a store receipt should be
// ready for it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/analytics_data.h"

namespace velmora {

// The parsed receipt wrapper. A member missing from the JSON leaves its text absent.
struct StoreReceiptData {
  std::optional<std::string> store;
  std::optional<std::string> transactionId;
  std::optional<std::string> payload;

  StoreReceiptData() = default;
  StoreReceiptData(std::optional<std::string> store, std::optional<std::string> transactionId,
                   std::optional<std::string> payload)
      : store(std::move(store)),
        transactionId(std::move(transactionId)),
        payload(std::move(payload)) {}
};

// The Google Play payload: purchase data (member "json") and its signature (member "signature").
struct GooglePlayReceiptData {
  std::optional<std::string> purchaseData;
  std::optional<std::string> dataSignature;

  GooglePlayReceiptData() = default;
  GooglePlayReceiptData(std::optional<std::string> json, std::optional<std::string> signature)
      : purchaseData(std::move(json)), dataSignature(std::move(signature)) {}
};

// Base of the receipt kinds.
class Receipt {
 public:
  // Parses `receiptString` as the wrapper. Throws platform::FormatError when it is not a JSON
  // object.
  explicit Receipt(std::string_view receiptString);
  virtual ~Receipt() = default;

  std::optional<std::string> transactionId;

  [[nodiscard]] const StoreReceiptData& StoreData() const { return storeReceiptData; }

 protected:
  StoreReceiptData storeReceiptData;
};

class GooglePlayReceipt : public Receipt {
 public:
  // As Receipt, then the payload as GooglePlayReceiptData (absent for the JSON literal null).
  // Throws platform::FormatError for a missing payload or one that is not a JSON object.
  explicit GooglePlayReceipt(std::string_view receiptString);

  std::optional<GooglePlayReceiptData> googlePlayReceipt;
};

class IOSAppStoreReceipt : public Receipt {
 public:
  // As Receipt; the payload is kept as it is.
  explicit IOSAppStoreReceipt(std::string_view receiptString);

  std::optional<std::string> iOSAppStoreReceipt;
};

class PurchaseEventData {
 public:
  // Stores the fields; a receipt text that is neither absent nor empty becomes a
  // GooglePlayReceipt; then runs the check. `extraInfo` is passed through unchecked.
  PurchaseEventData(double price, std::optional<std::string> productId, int32_t quantity,
                    std::optional<std::string> revenueType, std::optional<std::string> currencyCode,
                    std::optional<std::string> receiptString,
                    std::optional<AnalyticsData> extraInfo = std::nullopt);

  // Fields are fixed after construction.
  bool isValid = false;
  double price = 0;
  std::optional<std::string> productId;
  int32_t quantity = 0;
  std::optional<std::string> revenueType;
  std::optional<std::string> currencyCode;
  std::optional<AnalyticsData> additionalInfo;
  // Absent when no receipt text was given. Shared by copies of the record (it never changes).
  std::shared_ptr<const Receipt> receipt;

  // Writes the one error line of a failed check.
  static void LogFailedPurchaseDataValidation(std::string_view reason, std::string_view expected,
                                              std::string_view got);

 private:
  [[nodiscard]] bool Validate() const;
};

}  // namespace velmora
