// The analytics service: its tracking switch, the fan-out to platforms by type and consent, the
// containment of failing platforms, the consent-derived tracking state and the "[Analytics]" lines.

#include "analytics/analytics_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analytics/analytics_service_creator.h"
#include "analytics/json_lines_analytics_platform.h"
#include "platform/errors/errors.h"
#include "tests/analytics/analytics_test_support.h"
#include "tests/core/dev_log_capture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Summary;

// Platform names are joined between "for " and the full stop, so an empty list leaves the two side
// by side.
constexpr const char* kNoTargets = "AnalyticsCore: [Analytics] Setting tracking state for .";

// The payload is itself a JSON text inside a JSON string, hence the escaped quotes.
const std::string kReceipt =
    R"({"Store":"GooglePlay","TransactionID":"T1","Payload":"{\"json\":\"{}\",\"signature\":\"s\"}"})";

// The purchase test further down changes just the quantity, from 1 to 0, to get an invalid record.
PurchaseEventData ValidPurchase() {
  return PurchaseEventData(0.99, "gems", 1, "iap", "EUR", kReceipt);
}

// The base fixture gives the platforms a shared journal, so the expected lists check the order of
// calls across platforms as well as within one.
class AnalyticsServiceTest : public testing::AnalyticsCoreTest {
 protected:
  // A Standard platform A, a Standard platform B without consent, a Special platform S.
  void StartWithThree() {
    a = Platform("A");
    b = Platform("B");
    b->consent = false;
    s = Platform("S", PlatformType::Special);
    StartCore({a, b, s});
    // Whatever the start itself recorded is dropped, so a test sees its own calls alone. Tracking
    // is still off at this point.
    calls.clear();
    infoLines.lines.clear();
  }

  // Kept by the test as well as by the service, so that switches such as consent can be flipped
  // after the start.
  std::shared_ptr<testing::RecordingPlatform> a, b, s;
};

TEST_F(AnalyticsServiceTest, SendsNothingAndLogsNothingBeforeTracking) {
  StartWithThree();
  // Shows that the silence below comes from tracking being off and not from a service that failed
  // to start.
  ASSERT_TRUE(analytics->IsInitialized());
  const PurchaseEventData purchase = ValidPurchase();
  analytics->SendCustomEvent("level_end", {});
  analytics->SendSpecialEvent("special", {});
  analytics->SetProperty("segment", AnalyticsValue(std::string("whales")));
  analytics->SendPurchaseEvent(purchase);
  analytics->SendCustomEventToPlatform<testing::RecordingPlatform>("x");
  EXPECT_THAT(calls, IsEmpty());
  EXPECT_THAT(infoLines.lines, IsEmpty());
}

TEST_F(AnalyticsServiceTest, RoutesEachKindOfCallByPlatformTypeAndConsent) {
  StartWithThree();
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  analytics->StartTracking();
  // StartTracking initialises the platforms and sets their tracking state; those calls and lines
  // are not what this test is about.
  calls.clear();
  infoLines.lines.clear();

  const AnalyticsData data{{"level", AnalyticsValue(int32_t{3})}};
  analytics->SendCustomEvent("level_end", data);
  analytics->SendSpecialEvent("whale_found", data);
  analytics->SetProperty("segment", AnalyticsValue(std::string("whales")));
  analytics->SendPurchaseEvent(ValidPurchase());

  // B has no consent: it gets nothing here (but tracking state, see below). S is Special.
  EXPECT_THAT(Summary(calls), ElementsAre("A.SendEvent(level_end)", "S.SendEvent(whale_found)",
                                          "A.SetProperty(segment)", "A.SendPurchaseEvent(gems)",
                                          "S.SendPurchaseEvent(gems)"));
  // Compares addresses: a copy with equal content would fail.
  EXPECT_EQ(calls[0].data, &data) << "the caller's dictionary is passed on as it is";
  // Events and properties log one line per platform reached, so B is missing there. The purchase
  // line is a single one that names all three, B included, although B received no call.
  EXPECT_THAT(infoLines.lines,
              ElementsAre("AnalyticsCore: [Analytics] Sending 'level_end' event to A.",
                          "AnalyticsCore: [Analytics] Sending 'whale_found' event to S.",
                          "AnalyticsCore: [Analytics] Setting 'segment' property for A.",
                          "AnalyticsCore: [Analytics] Sending purchase event to A, B, S."));
}

TEST_F(AnalyticsServiceTest, EveryPlatformOfTheTypeGetsTheSameDictionaryInOrder) {
  auto first = Platform("First");
  auto second = Platform("Second");
  StartCore({first, second});
  analytics->StartTracking();
  calls.clear();
  const AnalyticsData data{{"k", AnalyticsValue(1.5)}};
  analytics->SendCustomEvent("e", data);
  ASSERT_THAT(Summary(calls), ElementsAre("First.SendEvent(e)", "Second.SendEvent(e)"));
  // Both pointers refer to the caller's one dictionary, so neither platform was handed its own
  // copy.
  EXPECT_EQ(calls[0].data, calls[1].data);
}

TEST_F(AnalyticsServiceTest, TrackingStateFollowsGdprOnlyAndReachesPlatformsWithoutConsent) {
  StartWithThree();
  analytics->StartTracking();
  // All platforms are initialised first, in list order, and only then told the state. It is false
  // because no GDPR answer has been given yet, and B gets it despite its missing consent.
  EXPECT_THAT(Summary(calls), ElementsAre("A.Initialize", "B.Initialize", "S.Initialize",
                                          "A.SetTrackingState(false)", "B.SetTrackingState(false)",
                                          "S.SetTrackingState(false)"));
  // One line per platform type, Standard before Special, each naming all platforms of that type.
  EXPECT_THAT(infoLines.lines,
              ElementsAre("AnalyticsCore: [Analytics] Setting tracking state for A, B.",
                          "AnalyticsCore: [Analytics] Setting tracking state for S."));

  calls.clear();
  consent->SetConsentStatus(ConsentTypes::AgeRestricted, true);
  EXPECT_THAT(calls, IsEmpty()) << "an age-restriction answer changes nothing";

  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_THAT(Summary(calls), ElementsAre("A.SetTrackingState(true)", "B.SetTrackingState(true)",
                                          "S.SetTrackingState(true)"));

  calls.clear();
  // GDPR is still granted, so the state sent on stopping is true again; only IsTracking() changes.
  analytics->StopTracking();
  EXPECT_FALSE(analytics->IsTracking());
  EXPECT_THAT(Summary(calls), ElementsAre("A.SetTrackingState(true)", "B.SetTrackingState(true)",
                                          "S.SetTrackingState(true)"))
      << "stopping re-applies consent rather than switching the platforms off";

  calls.clear();
  analytics->StartTracking();
  // The journal also holds the tracking state calls of this start, so the Initialize calls are
  // counted instead of comparing the whole list.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const auto& call) { return call.op == "Initialize"; }),
            3)
      << "every StartTracking initialises every platform again";
}

TEST_F(AnalyticsServiceTest, WithoutPlatformsOnlyTheTrackingStateLinesRemain) {
  StartCore();
  analytics->StartTracking();
  analytics->SendCustomEvent("e", {});
  analytics->SendPurchaseEvent(ValidPurchase());
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  analytics->StopTracking();
  // Each change of state logs once per platform type, even for an empty type: three changes give
  // six lines. The purchase adds one line for both types together, and the custom event adds none,
  // since it logs per platform.
  EXPECT_THAT(infoLines.lines, ElementsAre(kNoTargets, kNoTargets,  // StartTracking
                                           "AnalyticsCore: [Analytics] Sending purchase event to .",
                                           kNoTargets, kNoTargets,    // the GDPR answer
                                           kNoTargets, kNoTargets));  // StopTracking
}

TEST_F(AnalyticsServiceTest, WritesNoAnalyticsLineInAReleaseBuildOrWithLoggingOff) {
  // Either switch alone must silence the lines. The loop ends on the second pair, a debug build
  // with logging off, and that is the combination the rest of the test runs with. The fixture's
  // ProgramState puts the debug flag back afterwards.
  for (const auto& [debug, logging] : {std::pair{false, true}, std::pair{true, false}}) {
    engine::Application::SetDebugBuild(debug);
    analyticsSettings.logAnalyticsEvents = logging;
    EXPECT_FALSE(analyticsSettings.LogAnalyticsEvents());
  }
  auto platform = Platform("A");
  StartCore({platform});
  analytics->StartTracking();
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  analytics->SendCustomEvent("e", {});
  EXPECT_THAT(infoLines.lines, IsEmpty());
  // The event must still reach the platform, which shows that logging and sending are independent.
  EXPECT_THAT(Summary(calls), ::testing::Contains("A.SendEvent(e)")) << "only the lines go";
}

TEST_F(AnalyticsServiceTest, ContainsFailuresInInitializeAndPurchasesOnly) {
  auto first = Platform("First");
  auto second = Platform("Second");
  auto third = Platform("Third");
  // The failures are spread out: First fails in its own calls, Second when asked for its consent,
  // and Third never, to show that the fan-out goes on past both.
  first->throwOnInitialize = true;
  first->throwOnPurchase = true;
  second->throwOnConsent = true;
  StartCore({first, second, third});
  testing::DevLogCapture errors;
  analytics->StartTracking();
  calls.clear();
  analytics->SendPurchaseEvent(ValidPurchase());
  // First is listed because the test platform records a call before it throws. Second is not,
  // because it threw at the consent question, before any purchase call.
  EXPECT_THAT(Summary(calls),
              ElementsAre("First.SendPurchaseEvent(gems)", "Third.SendPurchaseEvent(gems)"));
  // First's failed start does not exclude it from the purchase that follows, so it appears twice.
  EXPECT_THAT(errors.Messages(), ElementsAre("First cannot start", "First rejected the purchase",
                                             "Second cannot tell its consent"));
  for (const auto& line : errors.lines)
    EXPECT_THAT(line.tag, ::testing::EndsWith("[AnalyticsCore]"));

  // Events and properties are not contained: the failure reaches the caller and ends the fan-out.
  second->throwOnConsent = false;
  // Second can answer its consent again, so the one failure left is First's.
  first->throwOnSend = true;
  calls.clear();
  EXPECT_THROW(analytics->SendCustomEvent("e", {}), std::runtime_error);
  EXPECT_THROW(analytics->SetProperty("p", AnalyticsValue(1)), std::runtime_error);
  // Second and Third are absent: the exception left the loop at First.
  EXPECT_THAT(Summary(calls), ElementsAre("First.SendEvent(e)", "First.SetProperty(p)"));
}

TEST_F(AnalyticsServiceTest, ATrackingStateFailureReachesTheCallerAndStopsTheRest) {
  auto first = Platform("First");
  auto second = Platform("Second");
  first->throwOnTracking = true;
  StartCore({first, second});
  // Tracking was never started, yet the consent answer is passed on to the platforms, and their
  // exception comes back out of SetConsentStatus.
  EXPECT_THROW(consent->SetConsentStatus(ConsentTypes::GDPR, true), std::runtime_error);
  EXPECT_THAT(Summary(calls), ElementsAre("First.SetTrackingState(true)"));
}

TEST_F(AnalyticsServiceTest, DropsAbsentAndInvalidPurchases) {
  auto platform = Platform("A");
  StartCore({platform});
  analytics->StartTracking();
  calls.clear();
  infoLines.lines.clear();
  testing::DevLogCapture errors;
  // This round checks that nothing is sent or logged as information; the error it causes is
  // cleared below and checked on its own at the end.
  analytics->SendPurchaseEvent(nullptr);
  const PurchaseEventData invalid(0.99, "gems", 0, "iap", "EUR", kReceipt);
  // Building the invalid record logs an error of its own. Clearing after the construction leaves
  // only what SendPurchaseEvent might add.
  errors.lines.clear();
  analytics->SendPurchaseEvent(invalid);
  EXPECT_THAT(calls, IsEmpty());
  EXPECT_THAT(infoLines.lines, IsEmpty());
  EXPECT_THAT(errors.Messages(), IsEmpty()) << "an invalid record already logged when it was built";

  analytics->SendPurchaseEvent(nullptr);
  EXPECT_THAT(errors.Messages(), ElementsAre("Purchase event data is null, won't send event."));
}

// The target is chosen by its C++ class, so a custom event, which the ordinary fan-out gives to
// Standard platforms, reaches a Special one here.
TEST_F(AnalyticsServiceTest, SendsToOnePlatformClassRegardlessOfItsType) {
  auto standard = Platform("A");
  auto special = Platform<testing::OtherRecordingPlatform>("Other", PlatformType::Special);
  StartCore({standard, special});
  analytics->StartTracking();
  calls.clear();
  infoLines.lines.clear();

  analytics->SendCustomEventToPlatform<testing::OtherRecordingPlatform>("only", {});
  analytics->SetPropertyToPlatform<testing::OtherRecordingPlatform>("p", AnalyticsValue(2));
  EXPECT_THAT(Summary(calls), ElementsAre("Other.SendEvent(only)", "Other.SetProperty(p)"));
  EXPECT_THAT(infoLines.lines,
              ElementsAre("AnalyticsCore: [Analytics] Sending 'only' event to Other.",
                          "AnalyticsCore: [Analytics] Setting 'p' property for Other."));

  // Naming the class skips the type check but not the consent check; without consent the event is
  // dropped quietly, with no exception.
  special->consent = false;
  calls.clear();
  analytics->SendCustomEventToPlatform<testing::OtherRecordingPlatform>("only", {});
  EXPECT_THAT(calls, IsEmpty());

  // RecordingPlatform matches both (the other class derives from it); the JSON-lines platform none.
  EXPECT_THROW(analytics->SendCustomEventToPlatform<testing::RecordingPlatform>("e", {}),
               platform::InvalidOperationError);
  // No match throws just as an ambiguous match does: exactly one platform must fit the class.
  EXPECT_THROW(analytics->SetPropertyToPlatform<JsonLinesAnalyticsPlatform>("p", AnalyticsValue()),
               platform::InvalidOperationError);
}

TEST_F(AnalyticsServiceTest, DisableStopsTheServiceButKeepsFollowingConsent) {
  StartWithThree();
  analytics->StartTracking();
  analytics->Disable();
  EXPECT_FALSE(analytics->IsInitialized());
  EXPECT_FALSE(analytics->IsTracking());

  calls.clear();
  // Taken after Disable, so that the 90 seconds offered next would show up as a difference.
  const double played = analytics->standardProperties().SecondsPlayed();
  analytics->UpdatePlayTime(90);
  // A disabled service cannot be started again this way: the event after it reaches nobody and no
  // platform is initialised.
  analytics->StartTracking();
  analytics->SendCustomEvent("e", {});
  EXPECT_EQ(analytics->standardProperties().SecondsPlayed(), played);
  EXPECT_THAT(calls, IsEmpty());

  // The link to the consent service outlives Disable, so all three platforms still learn of the
  // answer.
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_THAT(Summary(calls), ElementsAre("A.SetTrackingState(true)", "B.SetTrackingState(true)",
                                          "S.SetTrackingState(true)"));
}

TEST_F(AnalyticsServiceTest, RegistersThePlayRecordWithTheSaveGame) {
  StartCore();
  const auto& handlers = core->save().DataHandlers();
  // The handlers stand in the order in which StartCore lists the services: analytics, then
  // consent.
  ASSERT_EQ(handlers.size(), 2u);
  EXPECT_EQ(handlers[0].first, "AnalyticsProperties");
  EXPECT_EQ(handlers[1].first, "UserConsent");
  EXPECT_EQ(analytics->standardProperties().LaunchCount(), 1) << "created at the Core's load";
}

TEST_F(AnalyticsServiceTest, FollowsTheConsentServiceOfItsOwnStartWhicheverIsCreatedFirst) {
  // Consent first: at the end of a start the consent service goes before the analytics service.
  auto platform = Platform("A");
  // Built by hand because StartCore lists the analytics service first, and this case needs the
  // opposite order.
  analytics = std::make_shared<AnalyticsService>(
      &analyticsSettings, std::vector<std::shared_ptr<IAnalyticsPlatform>>{platform});
  analyticsCreator = std::make_unique<testing::FixedServiceCreator>(analytics);
  consentCreator.settings = &consentSettings;
  core->serviceCreators = {&consentCreator, analyticsCreator.get()};
  core->Initialize();
  core->OnQuit();
  // The test and its creator each hold a reference. Both must go before the Core is replaced, or
  // the first analytics service would live on into the second start.
  analytics.reset();
  analyticsCreator.reset();
  core = MakeCore();  // the first services are destroyed here

  // The same platform object serves the second start, so a leftover subscription of the first
  // service would show up as a second call below.
  StartCore({platform});
  calls.clear();
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_THAT(Summary(calls), ElementsAre("A.SetTrackingState(true)"));
}

TEST(AnalyticsServiceConstruction, NeedsItsSettings) {
  // A plain EXPECT_THROW could not look at the parameter name, so the exception is caught by hand.
  try {
    AnalyticsService service(nullptr);
    FAIL() << "built without settings";
  } catch (const platform::ArgumentNoneError& error) {
    EXPECT_EQ(error.ParamName(), "settings");
  }
  // No settings were assigned to this creator, so the error surfaces when the service is made, not
  // when the creator is.
  AnalyticsServiceCreator creator;
  EXPECT_THROW((void)creator.CreateService(), platform::ArgumentNoneError);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The overload without settings is deprecated, and the warning is switched off around this one
  // use. It must construct without throwing.
  AnalyticsService withDefaults(std::vector<std::shared_ptr<IAnalyticsPlatform>>{});
#pragma GCC diagnostic pop
  EXPECT_FALSE(withDefaults.IsInitialized());
}

TEST(AnalyticsServiceConstruction, ANullPlatformInTheListStopsWithItsMessage) {
  // This style runs the dying statement in a freshly started process instead of a bare fork, which
  // matters once other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  AnalyticsSettings settings;
  testing::CallLog calls;
  const auto real = std::make_shared<testing::RecordingPlatform>(calls, "A");
  using List = std::vector<std::shared_ptr<IAnalyticsPlatform>>;
  // A null alone and a null behind a valid platform: the second list proves that the check goes
  // past the first element.
  for (const List& platforms : {List{nullptr}, List{real, nullptr}}) {
    // The expected text is a regular expression, so the parentheses of the message are escaped.
    // The size printed on failure, 1 or 2, tells which list it was.
    EXPECT_DEATH(
        AnalyticsHandler(&settings, platforms),
        "assertion failed: .*\\(AnalyticsHandler: the platform list holds a null platform\\)")
        << platforms.size();
  }
}

TEST_F(AnalyticsServiceTest, StaysUninitialisedWhenItsSettingsAreGone) {
  auto settings = std::make_unique<AnalyticsSettings>();
  auto service = std::make_shared<AnalyticsService>(settings.get());
  // The settings vanish between construction and Initialize. The service has to notice this and
  // return normally, uninitialised, and StartTracking must then have no effect.
  settings.reset();
  service->Initialize();
  EXPECT_FALSE(service->IsInitialized());
  service->StartTracking();
  EXPECT_FALSE(service->IsTracking());
}

TEST_F(AnalyticsServiceTest, WithoutAConsentServiceTheCoreDoesNotStart) {
  analytics = std::make_shared<AnalyticsService>(&analyticsSettings);
  analyticsCreator = std::make_unique<testing::FixedServiceCreator>(analytics);
  // StartCore always adds the consent creator, so the Core is put together here with the analytics
  // service alone.
  core->serviceCreators = {analyticsCreator.get()};
  try {
    core->Initialize();
    FAIL() << "the Core started without a consent service";
  } catch (const std::exception& error) {
    // The service's failure is reported by the Core as an exception that names the service, and
    // the text is compared in full.
    EXPECT_STREQ(error.what(), "Core Service failed to initialize: AnalyticsService");
  }
  // The test still holds the service, so it can check that the failed start did not leave it
  // marked as initialised.
  EXPECT_FALSE(analytics->IsInitialized());
}

}  // namespace
}  // namespace velmora
