// The Facebook service: SDK start-up, the Initialized event, automatic event logging following
// GDPR consent, and the play-time tracker's first ten minutes on Facebook.

#include "analytics/facebook_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "analytics/analytics_time_tracker.h"
#include "engine/game_object.h"
#include "tests/analytics/analytics_test_support.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Starts a Core with the Facebook service and watches it from two sides: the info lines it logs,
// and the state and JSON record kept by the facebook::FB class. An SDK start is completed by a
// world step, so the order of InitializeSdkFirst, StartCore and Step decides whether the service
// is ready within the Core's start or a frame later. Consent changes then travel through the
// service to the SDK's automatic logging switch. The time tracker tests build on the same fixture:
// they load a play record just below a minute limit, step a few frames and read the logged minutes
// back from the SDK's record.
class FacebookServiceTest : public testing::AnalyticsCoreTest {
 protected:
  // Facebook lines only, without the analytics ones.
  std::vector<std::string> FacebookLines() const {
    std::vector<std::string> out;
    for (const std::string& line : infoLines.lines) {
      // Searching backwards from position 0 can match at the very start of the line and nowhere
      // else, so a line that has the prefix further in is left out. The prefix is ten characters
      // long, which is what substr drops.
      if (line.rfind("Facebook: ", 0) == 0) out.push_back(line.substr(10));
    }
    return out;
  }

  // Reads the file afresh on each call, so a test sees what has been written up to that point. A
  // file that cannot be opened gives an empty list, while a line that is not JSON throws and fails
  // the test.
  std::vector<nlohmann::json> SdkRecord() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(facebook::FB::EventsFile());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  // Completes an SDK start before the Core runs.
  void InitializeSdkFirst() {
    facebook::FB::Init({});
    world.Step();
    // A fatal assertion leaves this helper, not the test that called it, so after a failed start
    // the test still runs on.
    ASSERT_TRUE(facebook::FB::IsInitialized());
  }

  testing::TempDataDirectory dataDirectory;
};

TEST_F(FacebookServiceTest, WithTheSdkAlreadyUpItIsReadyBeforeInitializeReturns) {
  // With the SDK up beforehand, no step is needed between StartCore and the checks. Nobody has
  // answered the GDPR question yet, and the switch is set to off.
  InitializeSdkFirst();
  StartCore({}, /*withFacebook=*/true);
  EXPECT_TRUE(facebookService.IsInitialized());
  EXPECT_THAT(FacebookLines(),
              ElementsAre("Facebook Initialized", "Enabling AutoLogAppEvents: False"));
  // The getter returns an optional, so comparing with false also demands that the switch was set;
  // an empty one would not be equal.
  EXPECT_EQ(facebook::FB::AutoLogAppEventsEnabled(), false);
}

TEST_F(FacebookServiceTest, OtherwiseItBecomesReadyOnALaterFrameAndRunsItsCallbacks) {
  int early = 0;
  int late = 0;
  // Both callbacks raise the same counter. A later value of 1 therefore shows that this one ran
  // once and the removed one did not run.
  facebookService.AddInitialized([&] { ++early; });
  const platform::HandlerId removed = facebookService.AddInitialized([&] { ++early; });
  EXPECT_TRUE(facebookService.RemoveInitialized(removed));

  // The SDK was not started first, so its start is requested during StartCore and stays pending
  // until the next step.
  StartCore({}, /*withFacebook=*/true);
  EXPECT_FALSE(facebookService.IsInitialized());
  EXPECT_TRUE(facebook::FB::IsInitPending());
  EXPECT_EQ(early, 0);

  world.Step();
  EXPECT_TRUE(facebookService.IsInitialized());
  EXPECT_EQ(early, 1);
  facebookService.AddInitialized([&] { ++late; });
  EXPECT_EQ(late, 1) << "a callback added once ready runs at once";
  // The one entry left is the first callback, which stays registered after it has run.
  EXPECT_EQ(facebookService.InitializedCount(), 1u) << "and is not kept";
  // Further frames must not run either callback again, so both counters stay at 1.
  world.Step(3);
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 1);
  EXPECT_THAT(FacebookLines(),
              ElementsAre("Facebook Initialized", "Enabling AutoLogAppEvents: False"));
  facebookService.Disable();
  EXPECT_TRUE(facebookService.IsInitialized()) << "Disable does nothing";
}

TEST_F(FacebookServiceTest, AutomaticLoggingFollowsTheGdprAnswer) {
  StartCore({}, true);
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  // A new program run: the SDK starts afresh and is ready once the save game is loaded.
  facebook::FB::ResetForTests();
  Restart({}, true);
  // Drops what the restart itself logged, so the lines compared next come from the frame in which
  // the SDK becomes ready.
  infoLines.lines.clear();
  world.Step();
  EXPECT_THAT(FacebookLines(),
              ElementsAre("Facebook Initialized", "Enabling AutoLogAppEvents: True"));
  EXPECT_EQ(facebook::FB::AutoLogAppEventsEnabled(), true);

  infoLines.lines.clear();
  consent->SetConsentStatus(ConsentTypes::GDPR, false);
  // A change of another consent type sets the switch again too, but the value still follows GDPR:
  // it stays off although this answer is yes.
  consent->SetConsentStatus(ConsentTypes::AgeRestricted, true);
  EXPECT_THAT(FacebookLines(),
              ElementsAre("Consent Changed: GDPR", "Enabling AutoLogAppEvents: False",
                          "Consent Changed: AgeRestricted", "Enabling AutoLogAppEvents: False"));
  const auto record = SdkRecord();
  // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
  // recorded.
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record.back(),
            nlohmann::json::parse(R"({"op":"setAutoLogAppEventsEnabled","enabled":false})"));
}

TEST_F(FacebookServiceTest, AConsentServiceNotYetInitialisedLeavesTheSwitchUntilItsFirstChange) {
  StartCore({}, true);
  // Has to happen before the step: the Facebook service then becomes ready while the consent
  // service is not initialised.
  consent->Disable();
  world.Step();
  ASSERT_TRUE(facebookService.IsInitialized());
  EXPECT_THAT(FacebookLines(), ElementsAre("Facebook Initialized"));
  // Empty is not the same as false here: the switch has not been touched, in line with the log,
  // which has no switch line.
  EXPECT_FALSE(facebook::FB::AutoLogAppEventsEnabled().has_value());

  // The change still reaches the SDK, so the service follows consent even though it skipped the
  // answer when it became ready.
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_EQ(facebook::FB::AutoLogAppEventsEnabled(), true);
}

TEST_F(FacebookServiceTest, ARepeatedReadyStepLeavesOneHandlerFollowingConsent) {
  InitializeSdkFirst();
  StartCore({}, true);
  // StartCore has already made the service ready, because the SDK was up, so this call goes
  // through the ready step a second time.
  facebookService.Initialize();
  infoLines.lines.clear();
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  // ElementsAre checks the length as well as the order, so a second handler would fail the test by
  // doubling both lines.
  EXPECT_THAT(FacebookLines(),
              ElementsAre("Consent Changed: GDPR", "Enabling AutoLogAppEvents: True"));
}

TEST_F(FacebookServiceTest, ACoreStartedAgainFollowsOnlyItsNewConsentService) {
  InitializeSdkFirst();
  // The same service object is started by two Cores in turn, each with its own consent service.
  StartCore({}, true);
  Restart({}, true);  // the first consent service is gone with the first Core
  infoLines.lines.clear();
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_THAT(FacebookLines(),
              ElementsAre("Consent Changed: GDPR", "Enabling AutoLogAppEvents: True"));
}

// Adds a tracker component to a started Core. Tests reach a minute limit by loading a record
// slightly below it and stepping one or two frames, instead of stepping through whole minutes.
class TimeTrackerTest : public FacebookServiceTest {
 protected:
  void SetUp() override {
    StartCore({}, true);
    tracker = &world.Create("Analytics Time Tracker").AddComponent<AnalyticsTimeTracker>();
  }

  // Gives the install a stored play record.
  void Played(double seconds, int32_t nextLoggedMinute) {
    // The dates equal the tests' network time, so the load does not count as a new session. The
    // seconds are written with six decimals, 59.99 as 59.990000, which is exact enough for steps
    // of 1/60 s.
    analytics->standardProperties().LoadSaveDataWrapper(SaveDataWrapper(
        R"({"LaunchCount":1,"SessionStart":"2024-05-01T12:00:00Z","FirstSeen":"2024-05-01T12:00:00Z",)"
        R"("LastSeen":"2024-05-01T12:00:00Z","SecondsPlayed":)" +
            std::to_string(seconds) + R"(,"NextLoggedMinute":)" + std::to_string(nextLoggedMinute) +
            R"(,"RvCount":0})",
        2));
  }

  std::vector<int> LoggedMinutes() const {
    std::vector<int> minutes;
    for (const nlohmann::json& line : SdkRecord()) {
      // The record also holds switch changes, which say nothing about minutes.
      if (line["op"] != "logAppEvent") continue;
      EXPECT_EQ(line["logEvent"], "minutesPlayed");
      // The minute travels as a parameter, and the event's own value to sum stays null.
      EXPECT_TRUE(line["valueToSum"].is_null());
      minutes.push_back(line["parameters"]["minutes"].get<int>());
    }
    return minutes;
  }

  // Not owned: the component belongs to a game object in the world. Null until SetUp has run.
  AnalyticsTimeTracker* tracker = nullptr;
};

TEST_F(TimeTrackerTest, LogsTheFirstMinuteOnceWhenPlayCrossesSixtySeconds) {
  world.Step();  // the tracker's first frame
  Played(59.99, 1);
  // A frame lasts 1/60 s, so the first takes 59.99 s to about 60.007 s and into minute 1. The
  // second shows that the minute is not logged again.
  world.Step(2);
  EXPECT_THAT(LoggedMinutes(), ElementsAre(1));
  EXPECT_EQ(analytics->standardProperties().NextLoggedMinute(), 2);
  // Another second of play ends near 61.02 s, still within minute 1.
  world.Step(60);
  EXPECT_THAT(LoggedMinutes(), ElementsAre(1));
}

TEST_F(TimeTrackerTest, ResumesWithTheNextMinuteAndStopsAfterTheTenth) {
  world.Step();
  Played(359.99, 6);  // an install with minutes 1 to 5 logged
  world.Step();
  EXPECT_THAT(LoggedMinutes(), ElementsAre(6));

  Played(659.99, 10);
  // The first frame takes 659.99 s to about 660.007 s, which is already minute 11, so minute 10
  // stays unlogged although the record names it as next.
  world.Step(2);
  EXPECT_THAT(LoggedMinutes(), ElementsAre(6)) << "660 s and later are never logged";
}

TEST_F(TimeTrackerTest, FeedsGameTimeAndSurvivesSceneLoads) {
  world.Step();
  // The first frame may have counted already, so the test measures the difference from here.
  const double before = analytics->standardProperties().SecondsPlayed();
  world.Step(30);
  EXPECT_NEAR(analytics->standardProperties().SecondsPlayed() - before, 0.5, 1e-4);
  EXPECT_EQ(tracker->gameObject().scene(), &world.runtime().survivorsScene());

  // Frames go on at time scale 0 but add no game time, so the total stays at the 0.5 s of the 30
  // frames before.
  engine::Time::SetTimeScale(0);
  world.Step(30);
  EXPECT_NEAR(analytics->standardProperties().SecondsPlayed() - before, 0.5, 1e-4);
  // The time scale is global, so it is put back for whatever runs next in the same process.
  engine::Time::SetTimeScale(1);
}

TEST_F(TimeTrackerTest, FollowsTheServiceOfACoreStartedAgain) {
  world.Step();
  Restart({}, true);
  // Read after the restart, so the second of play from the next 60 frames is measured on the new
  // Core's service, while the tracker dates from the first Core.
  const double before = analytics->standardProperties().SecondsPlayed();
  world.Step(60);
  EXPECT_NEAR(analytics->standardProperties().SecondsPlayed() - before, 1.0, 1e-4);
}

TEST_F(TimeTrackerTest, DoesNothingWhileTheServiceIsNotInitialised) {
  world.Step();
  Played(59.99, 1);
  analytics->Disable();
  // Two seconds of frames would carry 59.99 s past the first minute if the tracker still fed the
  // service.
  world.Step(120);
  EXPECT_THAT(LoggedMinutes(), IsEmpty());
  EXPECT_NEAR(analytics->standardProperties().SecondsPlayed(), 59.99, 1e-6);
}

}  // namespace
}  // namespace velmora
