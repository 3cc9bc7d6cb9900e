// The purchase record's checks, in their order, with their exact error lines, and the receipt
// forms it reads.

#include "analytics/purchase_event_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "analytics/offer_event_data.h"
#include "platform/errors/errors.h"
#include "tests/core/dev_log_capture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A wrapper as the store hands it over: the Google Play payload is a JSON text inside a JSON text.
std::string Receipt(const std::string& transactionId = "GPA.1234",
                    const std::string& json = R"({"orderId":"GPA.1234"})",
                    const std::string& signature = "c2lnbmF0dXJl") {
  // The payload is turned into text first and then stored as a string, so the second dump escapes
  // its quotes. Nesting the object directly would give a different wrapper.
  const nlohmann::json payload = {{"json", json}, {"signature", signature}};
  const nlohmann::json wrapper = {
      {"Store", "GooglePlay"}, {"TransactionID", transactionId}, {"Payload", payload.dump()}};
  return wrapper.dump();
}

// The defaults make a valid purchase, so a case states just what it breaks. The optional texts
// keep null apart from empty, which the checks report differently.
struct Purchase {
  double price = 0.99;
  std::optional<std::string> productId = "gems_100";
  int32_t quantity = 1;
  std::optional<std::string> revenueType = "iap";
  std::optional<std::string> currencyCode = "EUR";
  std::optional<std::string> receipt = Receipt();

  // The checks run and write their line inside the constructor, so a log capture has to exist
  // before this is called.
  PurchaseEventData Build() const {
    return PurchaseEventData(price, productId, quantity, revenueType, currencyCode, receipt);
  }
};

struct CheckCase {
  // This text becomes the name of the test, so it has to stay unique even after its blanks and
  // signs are replaced.
  const char* what;
  Purchase purchase;
  // This pointer owns nothing. It points into the constants of this file, which live as long as
  // the program.
  const char* line;  // nullptr: valid
};

// Error("Invalid quantity", "> 0", "0") gives "[Analytics] Purchase event data not valid: Invalid
// quantity (expected: > 0, got: 0)". The lines are compared whole, so blanks and quotes count.
std::string Error(const std::string& reason, const std::string& expected, const std::string& got) {
  return "[Analytics] Purchase event data not valid: " + reason + " (expected: " + expected +
         ", got: " + got + ")";
}

class PurchaseCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PurchaseCheckTest, WritesTheFirstFailingRuleOnlyOrNothing) {
  // The capture is set up before the purchase is built, or the line written by the constructor
  // would be missed.
  testing::DevLogCapture log;
  const PurchaseEventData data = GetParam().purchase.Build();
  // Silence is part of being valid: a purchase that passes must not write anything.
  if (GetParam().line == nullptr) {
    EXPECT_TRUE(data.isValid);
    EXPECT_THAT(log.lines, IsEmpty());
    return;
  }
  EXPECT_FALSE(data.isValid);
  // One line exactly means that checking stops at the first broken rule. It is an assertion
  // because the lines below read the first entry.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].type, LogType::Error);
  // The end of the tag alone is compared, so what stands before it may vary.
  EXPECT_THAT(log.lines[0].tag, ::testing::EndsWith("][AnalyticsCore]"));
  EXPECT_EQ(log.lines[0].message, GetParam().line);
}

// The change is made to a fresh default purchase, so no case can affect another.
Purchase With(std::function<void(Purchase&)> change) {
  Purchase p;
  change(p);
  return p;
}

// These two lengths stand on either side of the limit: 100 still passes, 101 does not.
const std::string k100(100, 'p');
const std::string k101(101, 'p');
const std::string kQuantity0 = Error("Invalid quantity", "> 0", "0");
const std::string kPrice = Error("Invalid price", ">= 0", "-0.01");
// NaN is neither below nor above 0, so a plain test for a price less than 0 would let it through.
const std::string kPriceNaN = Error("Invalid price", ">= 0", "NaN");
// Infinity does satisfy ">= 0", yet it is refused with the same wording as a negative price and
// shown as a sign.
const std::string kPriceInfinite = Error("Invalid price", ">= 0", "\u221E");
const std::string kIdNull = Error("Invalid product ID", "Not null or whitespace", "null");
const std::string kIdEmpty = Error("Invalid product ID", "Not null or whitespace", "''");
// The value is shown unchanged between quotes, with a real tab in it, so a blank id can be told
// from an empty one and from null.
const std::string kIdBlank = Error("Invalid product ID", "Not null or whitespace", "' \t'");
// A no-break space and an ideographic space count as blank too, so a check for ASCII blanks alone
// would fail this case.
const std::string kIdNbsp = Error("Invalid product ID", "Not null or whitespace", "'\u00a0\u3000'");
// For a text that is too long the line gives its length and not the text.
const std::string kIdLong = Error("Invalid product ID", "length <= 100", "101");
const std::string kIdEmoji = Error("Invalid product ID", "length <= 100", "102");
const std::string kRevenueNull = Error("Invalid revenue type", "Not null or whitespace", "null");
const std::string kRevenueLong = Error("Invalid revenue type", "length <= 100", "101");
const std::string kCurrencyEmpty = Error("Invalid currency code", "Not null or whitespace", "''");
// This must stay above the three lines that use it: the constants of one file are initialised from
// top to bottom, and one further down would be read before it holds its text.
const std::string kCurrency = "Three uppercase letters (e.g. \"EUR\")";
const std::string kEur = Error("Invalid currency code", kCurrency, "eur");
const std::string kEuro = Error("Invalid currency code", kCurrency, "EURO");
const std::string kE1r = Error("Invalid currency code", kCurrency, "E1R");
// The blank after "Not null" belongs to the line that is written. An empty receipt is reported as
// null just like a missing one, so both cases share this constant.
const std::string kNoReceipt = Error("Invalid receipt", "Not null ", "null");
const std::string kNoTransaction =
    Error("Invalid transaction ID", "Not null or whitespace", "null");
const std::string kBlankTransaction =
    Error("Invalid transaction ID", "Not null or whitespace", "'  '");
const std::string kNullPayload = Error("Invalid Google Play Receipt", "Not null", "null");
// Purchase data that is missing is shown as null, while data that is present but empty is shown as
// '' in the next constant.
const std::string kNoJson = Error("Invalid Google Play Receipt", "Purchase data JSON", "null");
const std::string kEmptyJson = Error("Invalid Google Play Receipt", "Purchase data JSON", "''");
const std::string kNoSignature = Error("Invalid Google Play Receipt", "Data signature", "' '");

INSTANTIATE_TEST_SUITE_P(
    Rules, PurchaseCheckTest,
    ::testing::Values(
        CheckCase{"valid", Purchase{}, nullptr},
        CheckCase{"free", With([](Purchase& p) { p.price = 0; }), nullptr},
        CheckCase{"negative price", With([](Purchase& p) { p.price = -0.01; }), kPrice.c_str()},
        CheckCase{"NaN price", With([](Purchase& p) { p.price = std::nan(""); }),
                  kPriceNaN.c_str()},
        CheckCase{"infinite price",
                  With([](Purchase& p) { p.price = std::numeric_limits<double>::infinity(); }),
                  kPriceInfinite.c_str()},
        // The price rule comes first, even when everything else is wrong as well.
        CheckCase{"price first", With([](Purchase& p) {
                    // Four rules are broken at once, and the one line expected is the price's.
                    p.price = -0.01;
                    p.productId.reset();
                    p.quantity = 0;
                    p.receipt.reset();
                  }),
                  kPrice.c_str()},
        CheckCase{"no id", With([](Purchase& p) { p.productId.reset(); }), kIdNull.c_str()},
        CheckCase{"empty id", With([](Purchase& p) { p.productId = ""; }), kIdEmpty.c_str()},
        CheckCase{"blank id", With([](Purchase& p) { p.productId = " \t"; }), kIdBlank.c_str()},
        CheckCase{"unicode blanks", With([](Purchase& p) { p.productId = "\u00a0\u3000"; }),
                  kIdNbsp.c_str()},
        CheckCase{"id of 100", With([](Purchase& p) { p.productId = k100; }), nullptr},
        CheckCase{"id of 101", With([](Purchase& p) { p.productId = k101; }), kIdLong.c_str()},
        // 98 letters and two characters outside the basic plane: 102 code units.
        CheckCase{"id counted in UTF-16", With([](Purchase& p) {
                    // The count tells the ways of measuring apart: 98 + 2 x 2 = 102 code units are
                    // too long, whereas counting characters would give 100 and pass, and counting
                    // UTF-8 bytes would give 106.
                    p.productId = std::string(98, 'p') + "\U0001F48E\U0001F48E";
                  }),
                  kIdEmoji.c_str()},
        CheckCase{"quantity 0", With([](Purchase& p) { p.quantity = 0; }), kQuantity0.c_str()},
        CheckCase{"no revenue type", With([](Purchase& p) { p.revenueType.reset(); }),
                  kRevenueNull.c_str()},
        CheckCase{"long revenue type", With([](Purchase& p) { p.revenueType = k101; }),
                  kRevenueLong.c_str()},
        CheckCase{"empty currency", With([](Purchase& p) { p.currencyCode = ""; }),
                  kCurrencyEmpty.c_str()},
        CheckCase{"USD", With([](Purchase& p) { p.currencyCode = "USD"; }), nullptr},
        CheckCase{"eur", With([](Purchase& p) { p.currencyCode = "eur"; }), kEur.c_str()},
        CheckCase{"EURO", With([](Purchase& p) { p.currencyCode = "EURO"; }), kEuro.c_str()},
        CheckCase{"E1R", With([](Purchase& p) { p.currencyCode = "E1R"; }), kE1r.c_str()},
        // The end anchor also matches before one final line feed.
        CheckCase{"EUR and a line feed", With([](Purchase& p) { p.currencyCode = "EUR\n"; }),
                  nullptr},
        CheckCase{"empty receipt", With([](Purchase& p) { p.receipt = ""; }), kNoReceipt.c_str()},
        CheckCase{"no receipt", With([](Purchase& p) { p.receipt.reset(); }), kNoReceipt.c_str()},
        CheckCase{"no transaction id", With([](Purchase& p) {
                    // The payload here is null as well, so this also shows that the transaction id
                    // is checked before the payload.
                    p.receipt = R"({"Store":"GooglePlay","Payload":"null"})";
                  }),
                  kNoTransaction.c_str()},
        CheckCase{"blank transaction id", With([](Purchase& p) { p.receipt = Receipt("  "); }),
                  kBlankTransaction.c_str()},
        CheckCase{"null payload", With([](Purchase& p) {
                    // The payload is the text "null", which parses to nothing and breaks a rule. A
                    // wrapper with no payload member cannot be read and throws instead, as a later
                    // test shows.
                    p.receipt = R"({"Store":"GooglePlay","TransactionID":"T","Payload":"null"})";
                  }),
                  kNullPayload.c_str()},
        CheckCase{"payload without json", With([](Purchase& p) {
                    // The wrapper has no Store member either, and the line expected is still the
                    // one about the purchase data.
                    p.receipt = R"({"TransactionID":"T","Payload":"{\"signature\":\"s\"}"})";
                  }),
                  kNoJson.c_str()},
        CheckCase{"empty purchase data", With([](Purchase& p) { p.receipt = Receipt("T", ""); }),
                  kEmptyJson.c_str()},
        CheckCase{"blank signature", With([](Purchase& p) { p.receipt = Receipt("T", "{}", " "); }),
                  kNoSignature.c_str()}),
    [](const ::testing::TestParamInfo<CheckCase>& info) {
      // GoogleTest takes letters, digits and underscores in these names, so "id of 100" becomes
      // id_of_100.
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
      return name;
    });

// The odd spelling is used on both levels, in the wrapper and in the payload's own text, and the
// unknown member "extra" has to be passed over.
TEST(PurchaseEventData, ReadsTheReceiptWithMemberNamesOfAnyCase) {
  const PurchaseEventData data(
      1.5, "gems", 2, "iap", "USD",
      R"({"STORE":"GooglePlay","transactionid":"T-9","payLOAD":"{\"JSON\":\"{}\",\"Signature\":\"sig\"}","extra":1})");
  ASSERT_TRUE(data.isValid);
  ASSERT_NE(data.receipt, nullptr);
  EXPECT_EQ(data.receipt->StoreData().store, "GooglePlay");
  EXPECT_EQ(data.receipt->transactionId, "T-9");
  // The receipt is held through its base type, so the cast shows that the Google Play form was
  // built.
  const auto* googlePlay = dynamic_cast<const GooglePlayReceipt*>(data.receipt.get());
  ASSERT_NE(googlePlay, nullptr);
  ASSERT_TRUE(googlePlay->googlePlayReceipt.has_value());
  EXPECT_EQ(googlePlay->googlePlayReceipt->purchaseData, "{}");
  EXPECT_EQ(googlePlay->googlePlayReceipt->dataSignature, "sig");
}

TEST(PurchaseEventData, KeepsTheExtraInformationOutOfTheCheck) {
  testing::DevLogCapture log;
  const AnalyticsData extra{{"offer", AnalyticsValue(std::string("starter"))}};
  const PurchaseEventData valid(0.99, "gems", 1, "iap", "EUR", Receipt(), extra);
  EXPECT_TRUE(valid.isValid);
  // The extra information is kept as given and takes no part in the verdict. The second purchase
  // has none, which stays apart from an empty set.
  EXPECT_EQ(valid.additionalInfo, extra);
  const PurchaseEventData without(0.99, "gems", 1, "iap", "EUR", Receipt(), std::nullopt);
  EXPECT_TRUE(without.isValid);
  EXPECT_FALSE(without.additionalInfo.has_value());
  EXPECT_THAT(log.lines, IsEmpty());
}

// There are two ways to fail. A receipt that can be read but breaks a rule gives an object with
// isValid false and a log line; one that cannot be read throws, and there is no object. The list
// goes through the wrapper and then the payload's own text: no JSON, an array for an object, a
// payload missing or cut short.
TEST(PurchaseEventData, FailsToBuildFromAReceiptItCannotParse) {
  for (const char* receipt :
       {"not json", "[1,2]", R"({"TransactionID":"T"})", R"({"TransactionID":"T","Payload":"[]"})",
        R"({"TransactionID":"T","Payload":"{broken"})",
        // Numbers beyond a double used to escape as another kind of error.
        R"({"TransactionID":1e400,"Payload":"{}"})",
        R"({"TransactionID":"T","Payload":"{\"json\":-1e400}"})"}) {
    // The trace names the receipt in a failure message, since the cases share one line of code.
    SCOPED_TRACE(receipt);
    EXPECT_THROW(PurchaseEventData(1, "gems", 1, "iap", "EUR", receipt), platform::FormatError);
  }
}

// A double ends near 1.8e308, so 1e400 has no value to be read into. That may stop the reading
// when the number stands in a member that is used, but not when it stands in one that is ignored.
TEST(PurchaseEventData, NumbersNoDoubleHoldsInMembersItIgnoresAreHarmless) {
  // The payload member's text, a JSON object of its own (quotes escaped for the wrapper).
  const std::string payload = R"("{\"json\":\"{}\",\"signature\":\"sig\"}")";
  // The outer quotes belong to the text, so it can be joined on directly after "Payload": as a
  // finished JSON string.
  const std::string payloadWithExtra =
      R"("{\"json\":\"{}\",\"quantity\":1e400,\"signature\":\"sig\"}")";
  struct Case {
    const char* what;
    std::string receipt;
  };
  // The number moves from place to place: first, last, deep inside an ignored object, within the
  // payload's text. "payloads" and the nested "transactionId" check that a member counts as read
  // by its full name and at its own level, not by a likeness.
  const Case cases[] = {
      {"extra member", R"({"extra":1e400,"TransactionID":"T","Payload":)" + payload + "}"},
      {"negative, last", R"({"TransactionID":"T","Payload":)" + payload + R"(,"x":-1e400})"},
      {"integer of 400 digits",
       R"({"TransactionID":"T","n":1)" + std::string(400, '0') + R"(,"Payload":)" + payload + "}"},
      {"inside an ignored object and array",
       R"({"meta":{"a":[1,2e999,{"b":1E+400}]},"TransactionID":"T","Payload":)" + payload + "}"},
      {"a name that only looks like a read one",
       R"({"payloads":1e400,"TransactionID":"T","Payload":)" + payload + "}"},
      {"in the payload", R"({"TransactionID":"T","Payload":)" + payloadWithExtra + "}"},
      {"a read name inside an ignored object",
       R"({"meta":{"transactionId":1e400},"TransactionID":"T","Payload":)" + payload + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DevLogCapture log;
    // The optional lets the purchase be built inside the assertion and still be looked at after
    // it.
    std::optional<PurchaseEventData> data;
    ASSERT_NO_THROW(data.emplace(1, "gems", 1, "iap", "EUR", c.receipt)) << c.receipt;
    EXPECT_TRUE(data->isValid);
    EXPECT_EQ(data->receipt->transactionId, "T");
    const auto* googlePlay = dynamic_cast<const GooglePlayReceipt*>(data->receipt.get());
    ASSERT_NE(googlePlay, nullptr);
    EXPECT_EQ(googlePlay->googlePlayReceipt->dataSignature, "sig");
    // An ignored number must not leave a trace in the log either.
    EXPECT_THAT(log.lines, IsEmpty());
  }
  // Texts and names keep what looks like a number; a read member keeps its verdict.
  const PurchaseEventData quoted(
      1, "gems", 1, "iap", "EUR",
      R"({"1e400":"1e400","TransactionID":"1e400","Payload":)" + payload + "}");
  // Between quotes 1e400 is plain text, both as a name and as a value, and has to come through
  // unchanged.
  EXPECT_EQ(quoted.receipt->transactionId, "1e400");
  // The name is in lower case but still one that is read, so the number in it makes the receipt
  // unreadable. Ignoring such numbers must not go so far as to hide this.
  EXPECT_THROW(PurchaseEventData(1, "gems", 1, "iap", "EUR",
                                 R"({"transactionid":1e400,"Payload":)" + payload + "}"),
               platform::FormatError);
}

// The payload here is no JSON and is kept as it stands; parsing it like a Google Play payload
// would fail.
TEST(Receipt, TheAppStoreFormKeepsThePayloadText) {
  const IOSAppStoreReceipt receipt(
      R"({"Store":"AppleAppStore","TransactionID":"1","Payload":"MIIT"})");
  EXPECT_EQ(receipt.transactionId, "1");
  EXPECT_EQ(receipt.iOSAppStoreReceipt, "MIIT");
}

TEST(OfferEventData, KeepsWholeMinutesTruncatedTowardZero) {
  // 90.9 minutes become 90.
  EXPECT_EQ(OfferEventData("gold", 2, platform::TimeSpan::FromMinutes(90.9)).minutesRemaining, 90);
  // Rounding down would give -2 here; cutting off toward zero gives -1.
  EXPECT_EQ(OfferEventData("gold", 2, platform::TimeSpan::FromMinutes(-1.5)).minutesRemaining, -1);
  // One hour and 59 seconds are 60 whole minutes, and the seconds are not rounded up to a 61st.
  const OfferEventData offer("silver", 3, platform::TimeSpan(1, 0, 59));
  EXPECT_EQ(offer.tier, "silver");
  EXPECT_EQ(offer.tierStep, 3);
  EXPECT_EQ(offer.minutesRemaining, 60);
}

}  // namespace
}  // namespace velmora
