// The record form both ends of delivery share: what a line may hold, checked member by member.

#include "analytics/delivery_record.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora {
namespace {

// A record that passes each check in ParseDeliveryRecord, so a test can spoil one member and know
// that member caused the refusal. The three ids are new on each call, so two samples never stand
// for the same record.
DeliveryRecord Sample() {
  DeliveryRecord r;
  r.id = NewRecordId();
  r.install = NewRecordId();
  r.session = NewRecordId();
  r.seq = 7;
  r.app = "1.4.0";
  r.platform = "Linux";
  r.kind = DeliveryKind::Purchase;
  r.name = "coins_small";
  r.data = {{"price", 0.99}, {"currencyCode", "EUR"}, {"nested", {{"a", {1, 2}}}}};
  r.deviceMs = 1799996400000;
  // Differs from deviceMs by 123 ms, so a mix-up of the two times would show when records are
  // compared.
  r.clockMs = 1799996400123;
  r.clockTrusted = true;
  return r;
}

TEST(DeliveryRecord, ALineReadsBackAsTheRecordItWasWrittenFrom) {
  for (DeliveryKind kind : {DeliveryKind::Event, DeliveryKind::Property, DeliveryKind::Purchase,
                            DeliveryKind::Tracking, DeliveryKind::Dropped}) {
    DeliveryRecord r = Sample();
    r.kind = kind;
    auto back = ParseDeliveryRecord(ToJsonLine(r));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value(), r);
  }
}

// Values sit just past a limit where there is one: 65 characters for an app of at most 64, 129 for
// a name of at most 128, 0 for a seq that starts at 1. 18446744073709551615 is the largest
// unsigned 64-bit number, which a signed 64-bit integer can't hold.
TEST(DeliveryRecord, EachMemberIsCheckedAndTheErrorNamesIt) {
  const nlohmann::json good = nlohmann::json::parse(ToJsonLine(Sample()));
  struct Case {
    const char* member;
    nlohmann::json value;  // null: the member is removed
    const char* says;
  } cases[] = {
      {"id", "ABCDEF0123456789ABCDEF0123456789", "'id' must be 32 lower-case hex"},
      {"id", "abc", "'id' must be 32"},
      {"install", 5, "'install' must be 32"},
      {"session", nullptr, "'session' is missing"},
      {"seq", 0, "'seq' must be a whole number from 1"},
      {"seq", 1.5, "'seq'"},
      {"app", std::string(65, 'x'), "'app' must be a text of at most 64"},
      {"kind", "click", "'kind' must be event"},
      {"name", "", "'name' must be a text of 1 to 128"},
      {"name", std::string(129, 'n'), "'name'"},
      {"data", nlohmann::json::array(), "'data' must be an object"},
      {"data", {{"blob", std::string(17 * 1024, 'x')}}, "'data' is over 16 KiB"},
      {"deviceMs", 1.5e12, "'deviceMs' must be whole"},
      {"clockMs", 4102444800001, "'clockMs' lies outside"},
      {"clockMs", 18446744073709551615u, "'clockMs' lies outside"},
      {"deviceMs", -1, "'deviceMs' lies outside"},
      {"clockTrusted", 1, "'clockTrusted' must be true or false"},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so one case's damage doesn't carry over to the next.
    nlohmann::json line = good;
    if (c.value.is_null()) {
      line.erase(c.member);
    } else {
      line[c.member] = c.value;
    }
    auto parsed = ParseDeliveryRecord(line.dump());
    // Cut to 40 characters because the data case alone dumps over 17 KiB.
    ASSERT_FALSE(parsed) << c.member << " = " << c.value.dump().substr(0, 40);
    EXPECT_NE(parsed.error().find(c.says), std::string::npos) << parsed.error();
  }
  nlohmann::json extra = good;
  extra["email"] = "someone@example.com";
  auto parsed = ParseDeliveryRecord(extra.dump());
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(), "unknown member 'email'");
  // Covers empty text, valid JSON of another type and JSON that breaks off: each must come back as
  // an error.
  for (const char* notAnObject : {"", "[1]", "{\"id\":", "null"}) {
    EXPECT_FALSE(ParseDeliveryRecord(notAnObject)) << notAnObject;
  }
}

TEST(DeliveryRecord, ABatchFailsWholeAtItsFirstBadLine) {
  const std::string a = ToJsonLine(Sample()), b = ToJsonLine(Sample());
  // The carriage return and the blank line must both be tolerated, leaving two records.
  auto batch = ParseDeliveryBatch(a + "\r\n\n" + b + "\n");
  ASSERT_TRUE(batch) << batch.error();
  EXPECT_EQ(batch.value().size(), 2u);
  auto bad = ParseDeliveryBatch(a + "\n\n{\"id\":1}\n" + b);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("line 3: ", 0), 0u) << bad.error();
  // Text without a single record is an error, not an empty batch.
  EXPECT_FALSE(ParseDeliveryBatch("\n \n"));
  std::string tooMany;
  // The `<=` makes one line more than the limit.
  for (std::size_t i = 0; i <= kMaxBatchRecords; ++i) tooMany += a + "\n";
  EXPECT_FALSE(ParseDeliveryBatch(tooMany));
}

TEST(DeliveryRecord, InvalidUtf8InANameStillMakesAReadableLine) {
  DeliveryRecord r = Sample();
  // The bytes 0xff and 0xfe never occur in UTF-8, and nlohmann's dump throws on them by default.
  // Only parsing is checked, not equality, as the name may not survive unchanged.
  r.name = "bad\xff\xfe";
  EXPECT_TRUE(ParseDeliveryRecord(ToJsonLine(r)));
}

TEST(DeliveryRecord, NewIdsAreWellFormedAndDistinct) {
  std::set<std::string> ids;
  // The set drops repeats, so its size reaches 10000 only if all ids differ.
  for (int i = 0; i < 10000; ++i) ids.insert(NewRecordId());
  EXPECT_EQ(ids.size(), 10000u);
  DeliveryRecord r = Sample();
  r.id = *ids.begin();
  EXPECT_TRUE(ParseDeliveryRecord(ToJsonLine(r)));
}

}  // namespace
}  // namespace velmora
