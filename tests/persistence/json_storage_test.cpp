/*
 * Tests the JSON forms of save data: a single envelope, a dictionary whose values are envelopes,
 * and the legacy dictionary whose values are envelopes written as JSON text. Output is compared as
 * exact text, including member order. Unreadable input is checked together with the log lines it
 * leaves, because a legacy entry may be dropped but not silently.
 */
#include <gtest/gtest.h>

#include <string>

#include "persistence/json_storage.h"
#include "tests/persistence/persistence_fakes.h"

namespace velmora {
namespace {

using testing::FakeHandler;
using testing::LogCapture;

TEST(JsonStorage, EnvelopeJsonHasDataThenVersionWithoutWhiteSpace) {
  EXPECT_EQ(JSONStorage::EnvelopeToJson(SaveDataWrapper(std::string("a\"b"), 1)),
            R"({"data":"a\"b","version":1})");
  EXPECT_EQ(JSONStorage::EnvelopeToJson(SaveDataWrapper(std::nullopt, 2)),
            R"({"data":null,"version":2})");
  // Reading does not depend on the member order that writing keeps.
  EXPECT_EQ(JSONStorage::EnvelopeFromJson(R"({"version":3,"data":"x"})"),
            SaveDataWrapper(std::string("x"), 3));
  EXPECT_EQ(JSONStorage::EnvelopeFromJson("null"), std::nullopt);
}

TEST(JsonStorage, WritesBothDictionaryFormsRegardlessOfTheDirtyFlag) {
  FakeHandler consent("UserConsent", 1), properties("AnalyticsProperties", 2);
  // Setting content directly, and not through Change, leaves both dirty flags false, yet both
  // handlers must appear in the output.
  consent.content = "c";
  properties.content = std::nullopt;
  const JSONStorage::HandlerList handlers{{"UserConsent", &consent},
                                          {"AnalyticsProperties", &properties}};
  // In this form each envelope is turned into text first and then quoted again as a string, which
  // escapes its inner quotes.
  EXPECT_EQ(JSONStorage::SerializeStringDictionary(handlers),
            R"({"UserConsent":"{\"data\":\"c\",\"version\":1}",)"
            R"("AnalyticsProperties":"{\"data\":null,\"version\":2}"})");
  EXPECT_EQ(
      JSONStorage::SerializeWrapperDictionary(handlers),
      R"({"UserConsent":{"data":"c","version":1},"AnalyticsProperties":{"data":null,"version":2}})");

  const auto wrappers =
      JSONStorage::DeserializeWrapperDictionary(JSONStorage::SerializeWrapperDictionary(handlers));
  ASSERT_EQ(wrappers.size(), 2u);
  EXPECT_EQ(wrappers[1].first, "AnalyticsProperties");
  EXPECT_EQ(wrappers[1].second, SaveDataWrapper(std::nullopt, 2));
  EXPECT_THROW((void)JSONStorage::DeserializeWrapperDictionary("{"), std::exception);
}

TEST(JsonStorage, LegacyConversionSkipsEntriesThatAreNotEnvelopes) {
  LogCapture log;
  const auto legacy = JSONStorage::DeserializeStringDictionary(
      R"({"A":"{\"data\":\"x\",\"version\":3}","B":"not json","C":"null","D":"{\"data\":1}"})");
  ASSERT_TRUE(legacy);
  const auto converted = JSONStorage::ConvertToWrapperDictionary(*legacy);
  // Of four entries only B is dropped, as its text is not JSON. C stays as an entry without an
  // envelope. D stays too: its number 1 becomes the text "1" and its missing version becomes 0.
  ASSERT_EQ(converted.size(), 3u);
  EXPECT_EQ(converted[0], (std::pair<std::string, std::optional<SaveDataWrapper>>{
                              "A", SaveDataWrapper(std::string("x"), 3)}));
  EXPECT_EQ(converted[1].first, "C");
  EXPECT_FALSE(converted[1].second) << "the literal null is a none envelope";
  EXPECT_EQ(converted[2].second, SaveDataWrapper(std::string("1"), 0));
  EXPECT_EQ(log.Errors("JSON reader exception:\n"), 1);
  EXPECT_EQ(log.lines[0].category, "SaveGame");
}

TEST(JsonStorage, UnreadableLegacyTextGivesNoneAndOneErrorLine) {
  // The first two texts are not complete JSON. The last two are, but have the wrong shape: an
  // array, and an object where a string value is expected. The log line tells the two kinds apart.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"A\":", "JSON reader exception:\n"},
      {"", "JSON reader exception:\n"},
      {"[1,2]", "Exception:\n"},
      {R"({"A":{"data":"x"}})", "Exception:\n"},
  };
  for (const auto& [text, line] : cases) {
    // A new capture for each case keeps its count of one independent of the cases before it.
    LogCapture log;
    EXPECT_FALSE(JSONStorage::DeserializeStringDictionary(text)) << text;
    ASSERT_EQ(log.Errors(), 1) << text;
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(log.lines[0].message.rfind(line, 0), 0u) << text << ": " << log.lines[0].message;
  }
}

}  // namespace
}  // namespace velmora
