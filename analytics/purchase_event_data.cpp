/*
 * Parses a store receipt and checks a purchase record as it is built. PurchaseEventData stores its
 * fields, turns non-empty receipt text into a GooglePlayReceipt and runs Validate last. Receipt
 * reads the outer JSON wrapper, and GooglePlayReceipt then parses the payload text inside it. Bad
 * input ends in one of two ways: unreadable receipt text throws a FormatError out of the
 * constructor, while readable but unacceptable values only leave isValid false and log the first
 * reason.
 */
#include "analytics/purchase_event_data.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/log/dev_log.h"
#include "platform/errors/errors.h"
#include "platform/format/culture.h"
#include "platform/format/format.h"
#include "util/text/white_space.h"

namespace velmora {
namespace {

constexpr std::string_view kLogCategory = "AnalyticsCore";
// Inclusive limit, measured with Utf16Length and not in bytes: 100 passes, 101 fails.
constexpr size_t kMaxIdLength = 100;

using Json = nlohmann::ordered_json;

Json ParseObject(std::string_view text, std::string_view what) {
  Json parsed;
  try {
    parsed = Json::parse(text);
  } catch (const Json::exception& error) {
    // Parse errors and numbers out of a double's range (1e400) alike: one format error.
    throw platform::FormatError(std::string(what) + " is not valid JSON: " + error.what());
  }
  // Null is let through: FindMember finds nothing in it, so a wrapper of null reads as having no
  // members.
  if (!parsed.is_object() && !parsed.is_null()) {
    throw platform::FormatError(std::string(what) + " is not a JSON object.");
  }
  return parsed;
}

// The member of `object` named `name`: the exact name first, otherwise the first whose name
// matches without regard to (ASCII) case.
const Json* FindMember(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  // With both "Store" and "store" present, a lookup of "store" takes the exact one, whatever their
  // order.
  if (auto it = object.find(std::string(name)); it != object.end()) return &*it;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    // Equal lengths also keep name[i] within bounds in the loop below.
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i) {
      auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      };
      same = lower(key[i]) == lower(name[i]);
    }
    if (same) return &*it;
  }
  return nullptr;
}

// A text member as a string parameter reads it: strings as they are, null or missing as absent,
// numbers and booleans as their text; objects and arrays cannot be read as text.
std::optional<std::string> TextMember(const Json& object, std::string_view name) {
  const Json* member = FindMember(object, name);
  if (member == nullptr || member->is_null()) return std::nullopt;
  if (member->is_string()) return member->get<std::string>();
  if (member->is_boolean()) return member->get<bool>() ? "True" : "False";
  // A numeric transaction ID 123 therefore reads as "123".
  if (member->is_number()) return member->dump();
  throw platform::FormatError("Receipt member '" + std::string(name) + "' is not a text.");
}

// Absent text prints as bare null and empty text as '', so the log line tells them apart.
std::string Quoted(const std::optional<std::string>& text) {
  return text ? "'" + *text + "'" : "null";
}

std::string LengthText(const std::string& text) {
  return std::to_string(platform::Utf16Length(text));
}

// "^[A-Z]{3}$": three capital letters A to Z; the end anchor also matches before one final line
// feed, as in the platform's regular expressions.
bool IsCurrencyCode(const std::string& code) {
  // Size 4 admits "EUR\n" but not "EURO".
  const bool shapeOk = code.size() == 3 || (code.size() == 4 && code[3] == '\n');
  if (!shapeOk) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (code[i] < 'A' || code[i] > 'Z') return false;
  }
  return true;
}

}  // namespace

Receipt::Receipt(std::string_view receiptString) {
  const Json wrapper = ParseObject(receiptString, "Receipt");
  storeReceiptData =
      StoreReceiptData(TextMember(wrapper, "store"), TextMember(wrapper, "transactionId"),
                       TextMember(wrapper, "payload"));
  transactionId = storeReceiptData.transactionId;
}

GooglePlayReceipt::GooglePlayReceipt(std::string_view receiptString) : Receipt(receiptString) {
  if (!storeReceiptData.payload) throw platform::FormatError("Receipt has no payload.");
  // The payload is text that itself holds JSON, hence a second parse; a nested object in place of
  // text has already been refused by TextMember.
  const Json payload = ParseObject(*storeReceiptData.payload, "Receipt payload");
  // Leaves googlePlayReceipt absent, which Validate treats as invalid, whereas a payload of {}
  // yields a data object with both texts absent.
  if (payload.is_null()) return;
  googlePlayReceipt =
      GooglePlayReceiptData(TextMember(payload, "json"), TextMember(payload, "signature"));
}

// The base is constructed first, so its payload is already there to copy.
IOSAppStoreReceipt::IOSAppStoreReceipt(std::string_view receiptString)
    : Receipt(receiptString), iOSAppStoreReceipt(storeReceiptData.payload) {}

PurchaseEventData::PurchaseEventData(double price, std::optional<std::string> productId,
                                     int32_t quantity, std::optional<std::string> revenueType,
                                     std::optional<std::string> currencyCode,
                                     std::optional<std::string> receiptString,
                                     std::optional<AnalyticsData> extraInfo)
    : price(price),
      productId(std::move(productId)),
      quantity(quantity),
      revenueType(std::move(revenueType)),
      currencyCode(std::move(currencyCode)),
      additionalInfo(std::move(extraInfo)) {
  // No text and empty text both leave receipt null, so the record becomes invalid instead of
  // throwing.
  if (receiptString && !receiptString->empty()) {
    receipt = std::make_shared<GooglePlayReceipt>(*receiptString);
  }
  // Must stay last, since Validate reads the fields and the receipt set above.
  isValid = Validate();
}

// Stops at the first failed check, so at most one error line is written. The order matters: each
// blank test comes before the length or format test that dereferences the same optional, and the
// receipt is tested for null before its transaction ID is read. A price of 0 passes, a quantity of
// 0 does not.
bool PurchaseEventData::Validate() const {
  const auto fail = [](std::string_view reason, std::string_view expected, std::string_view got) {
    LogFailedPurchaseDataValidation(reason, expected, got);
    return false;
  };
  // NaN compares false with everything and infinity is not below 0: neither is a price.
  if (!(price >= 0) || std::isinf(price)) {
    return fail("Invalid price", ">= 0",
                platform::Format(platform::Culture::Invariant(), "{0}", price));
  }
  if (IsNullOrWhiteSpace(productId)) {
    return fail("Invalid product ID", "Not null or whitespace", Quoted(productId));
  }
  if (platform::Utf16Length(*productId) > kMaxIdLength) {
    return fail("Invalid product ID", "length <= 100", LengthText(*productId));
  }
  if (quantity <= 0) return fail("Invalid quantity", "> 0", std::to_string(quantity));
  if (IsNullOrWhiteSpace(revenueType)) {
    return fail("Invalid revenue type", "Not null or whitespace", Quoted(revenueType));
  }
  if (platform::Utf16Length(*revenueType) > kMaxIdLength) {
    return fail("Invalid revenue type", "length <= 100", LengthText(*revenueType));
  }
  if (IsNullOrWhiteSpace(currencyCode)) {
    return fail("Invalid currency code", "Not null or whitespace", Quoted(currencyCode));
  }
  if (!IsCurrencyCode(*currencyCode)) {
    return fail("Invalid currency code", "Three uppercase letters (e.g. \"EUR\")", *currencyCode);
  }
  if (!receipt) return fail("Invalid receipt", "Not null ", "null");
  if (IsNullOrWhiteSpace(receipt->transactionId)) {
    return fail("Invalid transaction ID", "Not null or whitespace", Quoted(receipt->transactionId));
  }
  // Applies to the Google Play kind only; another kind of receipt is accepted once its transaction
  // ID has passed.
  if (const auto* googlePlay = dynamic_cast<const GooglePlayReceipt*>(receipt.get())) {
    if (!googlePlay->googlePlayReceipt) {
      return fail("Invalid Google Play Receipt", "Not null", "null");
    }
    const GooglePlayReceiptData& data = *googlePlay->googlePlayReceipt;
    if (IsNullOrWhiteSpace(data.purchaseData)) {
      return fail("Invalid Google Play Receipt", "Purchase data JSON", Quoted(data.purchaseData));
    }
    if (IsNullOrWhiteSpace(data.dataSignature)) {
      return fail("Invalid Google Play Receipt", "Data signature", Quoted(data.dataSignature));
    }
  }
  return true;
}

void PurchaseEventData::LogFailedPurchaseDataValidation(std::string_view reason,
                                                        std::string_view expected,
                                                        std::string_view got) {
  DevLog::LogError(kLogCategory,
                   "[Analytics] Purchase event data not valid: {0} (expected: {1}, got: {2})",
                   reason, expected, got);
}

}  // namespace velmora
