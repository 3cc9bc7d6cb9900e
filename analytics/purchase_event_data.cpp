#include "analytics/purchase_event_data.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "devlog/dev_log.h"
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

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A JSON number token, -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, that no double can hold.
bool IsOutOfRangeNumber(std::string_view token) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
    return i - start;
  };
  if (i < token.size() && token[i] == '-') ++i;
  if (i < token.size() && token[i] == '0') {
    ++i;
  } else if (digits() == 0) {
    return false;
  }
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i != token.size()) return false;
  return !std::isfinite(std::strtod(std::string(token).c_str(), nullptr));
}

// The text with every number that no double can hold (1e400) replaced by 0, except in the values
// of the top-level members named in `read` (without regard to case). The record ignores every
// other member, and an ignored member must not make a receipt unreadable; the members it reads
// keep the parser's verdict. Anything this walk does not follow is left as it is, for the parser
// to judge.
std::string WithIgnoredNumbersInRange(std::string_view text,
                                      std::initializer_list<std::string_view> read) {
  std::string out;
  out.reserve(text.size());
  int depth = 0;
  bool expectKey = false;  // at depth 1, the next string is a member name
  bool inReadMember = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, text.size());
      const std::string_view token = text.substr(i, end - i);
      if (depth == 1 && expectKey) {
        const Json key = Json::parse(token, nullptr, false);
        inReadMember = false;
        if (key.is_string()) {
          for (const std::string_view name : read) {
            inReadMember =
                inReadMember || SameIgnoringCase(key.get_ref<const std::string&>(), name);
          }
        }
        expectKey = false;
      }
      out += token;
      i = end;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      while (end < text.size() &&
             std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos) {
        ++end;
      }
      const std::string_view token = text.substr(i, end - i);
      out +=
          depth >= 1 && !inReadMember && IsOutOfRangeNumber(token) ? std::string_view("0") : token;
      i = end;
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
      if (depth == 1) expectKey = c == '{';
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expectKey = true;
      inReadMember = false;
    }
    out += c;
    ++i;
  }
  return out;
}

// Parses the wrapper or the payload; `read` names the members the record takes from it.
Json ParseObject(std::string_view text, std::string_view what,
                 std::initializer_list<std::string_view> read) {
  Json parsed;
  try {
    parsed = Json::parse(WithIgnoredNumbersInRange(text, read));
  } catch (const Json::exception& error) {
    // Parse errors and numbers out of a double's range (1e400) alike: one format error.
    throw platform::FormatError(std::string(what) + " is not valid JSON: " + error.what());
  }
  if (!parsed.is_object() && !parsed.is_null()) {
    throw platform::FormatError(std::string(what) + " is not a JSON object.");
  }
  return parsed;
}

// The member of `object` named `name`: the exact name first, otherwise the first whose name
// matches without regard to (ASCII) case.
const Json* FindMember(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  if (auto it = object.find(std::string(name)); it != object.end()) return &*it;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (SameIgnoringCase(it.key(), name)) return &*it;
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
  const Json wrapper = ParseObject(receiptString, "Receipt", {"store", "transactionId", "payload"});
  storeReceiptData =
      StoreReceiptData(TextMember(wrapper, "store"), TextMember(wrapper, "transactionId"),
                       TextMember(wrapper, "payload"));
  transactionId = storeReceiptData.transactionId;
}

GooglePlayReceipt::GooglePlayReceipt(std::string_view receiptString) : Receipt(receiptString) {
  if (!storeReceiptData.payload) throw platform::FormatError("Receipt has no payload.");
  const Json payload =
      ParseObject(*storeReceiptData.payload, "Receipt payload", {"json", "signature"});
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
