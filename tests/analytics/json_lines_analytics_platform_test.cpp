// The development platform: every call it receives as one JSON line, through a running service.

#include "analytics/json_lines_analytics_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/analytics/analytics_test_support.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

// Runs the platform that writes its calls as JSON lines inside a started Core, then reads the file
// back and compares the order of the operations and their content. ReadLines parses the whole file
// at once, so it is called after the last call under test. The second test builds the service
// through the development creator instead, and checks which file the platform was given.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class JsonLinesPlatformTest : public testing::AnalyticsCoreTest {
 protected:
  testing::TempDataDirectory dataDirectory;
};

TEST_F(JsonLinesPlatformTest, WritesEveryCallItReceives) {
  // The test does not create the dev folder itself, so the platform has to cope with a parent
  // folder that is not there.
  const std::filesystem::path file = dataDirectory.path() / "dev" / "analytics.jsonl";
  auto platform = std::make_shared<JsonLinesAnalyticsPlatform>(file, PlatformType::Standard, "Dev");
  StartCore({platform});
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  analytics->StartTracking();
  // 12.5 has an exact binary form, so the float equals the double parsed from the expected text.
  analytics->SendCustomEvent(
      "level_end", {{"level", AnalyticsValue(int32_t{3})}, {"time", AnalyticsValue(12.5f)}});
  analytics->standardProperties().SetRVCount(4);
  // The payload is JSON inside a JSON string, hence the escaped quotes.
  const std::string receipt =
      R"({"Store":"GooglePlay","TransactionID":"T1","Payload":"{\"json\":\"{}\",\"signature\":\"s\"}"})";
  analytics->SendPurchaseEvent(PurchaseEventData(
      0.99, "gems", 1, "iap", "EUR", receipt, AnalyticsData{{"offer", AnalyticsValue("starter")}}));

  std::vector<std::string> ops;
  const auto lines = ReadLines(file);
  for (const auto& line : lines) ops.push_back(line["op"]);
  EXPECT_THAT(ops, ElementsAre("setTrackingState", "initialize", "setTrackingState", "sendEvent",
                               "setProperty", "sendPurchaseEvent"));
  EXPECT_EQ(lines[0]["state"], true) << "the GDPR answer";
  EXPECT_EQ(
      lines[3],
      nlohmann::json::parse(
          R"({"op":"sendEvent","platform":"Dev","name":"level_end","data":{"level":3,"time":12.5}})"));
  EXPECT_EQ(lines[4]["value"], 4);
  // The transaction ID comes out of the receipt, and the receipt text itself is not written. JSON
  // objects compare by content, so the order of the keys does not matter.
  EXPECT_EQ(lines[5],
            nlohmann::json::parse(
                R"({"op":"sendPurchaseEvent","platform":"Dev","price":0.99,"productId":"gems",
                              "quantity":1,"revenueType":"iap","currencyCode":"EUR","transactionId":"T1",
                              "additionalInfo":{"offer":"starter"}})"));
}

TEST_F(JsonLinesPlatformTest, TheDevelopmentCreatorWritesIntoTheDataDirectory) {
  DevelopmentAnalyticsServiceCreator creator;
  creator.settings = &analyticsSettings;
  creator.fileName = "events.jsonl";
  auto service = std::dynamic_pointer_cast<AnalyticsService>(creator.CreateService());
  ASSERT_NE(service, nullptr);
  // Guards the access to element 0 below.
  ASSERT_EQ(service->handler().Platforms().size(), 1u);
  auto* platform =
      dynamic_cast<JsonLinesAnalyticsPlatform*>(service->handler().Platforms()[0].get());
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(platform->File(), dataDirectory.path() / "events.jsonl");
  platform->SetConsent(false);
  EXPECT_FALSE(platform->HasConsent());
}

}  // namespace
}  // namespace velmora
