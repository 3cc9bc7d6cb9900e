// The standard events and properties, the play record in the save game, session checks and the
// play-time schedule.

#include "analytics/standard_properties.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "analytics/play_time_tracker.h"
#include "analytics/standard_events.h"
#include "engine/game_object.h"
#include "platform/datetime/date_time.h"
#include "tests/analytics/analytics_test_support.h"
#include "tests/core/dev_log_capture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kNetworkTime;
using testing::Summary;

// The block as a fresh install at the tests' network time writes it.
constexpr const char* kFreshBlock =
    R"({"LaunchCount":1,"SessionStart":"2024-05-01T12:00:00Z","FirstSeen":"2024-05-01T12:00:00Z",)"
    R"("LastSeen":"2024-05-01T12:00:00Z","SecondsPlayed":0.0,"NextLoggedMinute":0,"RvCount":0})";

// The fixture starts the core with a single recording platform named "A". What the service sends
// lands in `calls` and its info log lines in `infoLines`, and the tests compare both in the order
// they arrived.
class StandardPropertiesTest : public testing::AnalyticsCoreTest {
 protected:
  void SetUp() override {
    platform = Platform("A");
    StartCore({platform});
    // Start-up may have sent calls and logged lines of its own. Both lists are emptied after
    // StartCore so that a test sees just what it caused itself.
    calls.clear();
    infoLines.lines.clear();
  }

  StandardProperties& properties() { return analytics->standardProperties(); }

  // The calls of one play-time step, as "op(name)=value".
  std::vector<std::string> Step(float seconds) {
    // Emptying the list first limits the result to this one step. A test that wants the calls of
    // two steps must keep the first result itself, because the next Step wipes `calls`.
    calls.clear();
    analytics->UpdatePlayTime(seconds);
    std::vector<std::string> out;
    for (const testing::PlatformCall& call : calls) {
      // An event carries its minute in its data under "minutesPassed", a property carries it as
      // the call's value. Both are read as int32_t and dereferenced unchecked, so the helper suits
      // play-time calls alone: another event has no such key and another value kind has no such
      // number.
      const AnalyticsValue& value =
          call.op == "SendEvent" ? *call.dataCopy.Find("minutesPassed") : call.value;
      out.push_back(call.op + "(" + call.name + ")=" + std::to_string(*value.As<int32_t>()));
    }
    return out;
  }

  std::shared_ptr<testing::RecordingPlatform> platform;
};

// A fresh record has NextLoggedMinute 0, so the first step, however short, finds minute 0 due. It
// sets both properties but sends no event, because 0 is not on the schedule. The 58 seconds that
// follow bring the total to about 58.02, still inside minute 0, which is already used up.
TEST_F(StandardPropertiesTest, TheFirstFrameOfAFreshInstallProcessesMinuteZero) {
  EXPECT_THAT(Step(1.0f / 60),
              ElementsAre("SetProperty(first_Session_Minutes)=0", "SetProperty(game_Time)=0"));
  EXPECT_EQ(properties().NextLoggedMinute(), 1);
  EXPECT_THAT(
      infoLines.lines,
      ElementsAre("AnalyticsCore: [Analytics] Setting 'first_Session_Minutes' property for A.",
                  "AnalyticsCore: [Analytics] Setting 'game_Time' property for A.",
                  "AnalyticsCore: Minute '0' is not logged for MinutesPlayed user event."));
  // Nothing more until the first whole minute.
  EXPECT_THAT(Step(58.0f), IsEmpty());
}

// The test follows one running total: 59.99 s is still minute 0, 60.01 s is minute 1, 60.51 s is
// minute 1 again, and 540 s more gives 600.51 s, which is minute 10. A step handles the minute it
// ends in, so a long step yields one report and not a series.
TEST_F(StandardPropertiesTest, ReportsEachScheduledMinuteOnceAndSkipsJumpedOverMinutes) {
  Step(0);
  EXPECT_THAT(Step(59.99f), IsEmpty());
  EXPECT_THAT(Step(0.02f), ElementsAre("SetProperty(first_Session_Minutes)=1",
                                       "SetProperty(game_Time)=1", "SendEvent(minutesPlayed)=1"));
  EXPECT_THAT(Step(0.5f), IsEmpty()) << "minute 1 is processed once";
  EXPECT_THAT(Step(0), IsEmpty()) << "a paused game adds no play time";

  // A step of nine minutes reaches minute 10 directly; minutes 2 to 9 are never reported.
  EXPECT_THAT(Step(540.0f),
              ElementsAre("SetProperty(first_Session_Minutes)=10", "SetProperty(game_Time)=10",
                          "SendEvent(minutesPlayed)=10"));
  // Minute 11: past the first-session limit, and not on the schedule.
  EXPECT_THAT(Step(60.0f), ElementsAre("SetProperty(game_Time)=11"));
  // Minute 11 still sets game_Time; what it lacks is the event, and this info line tells why.
  EXPECT_THAT(infoLines.lines.back(),
              "AnalyticsCore: Minute '11' is not logged for MinutesPlayed user event.");
  EXPECT_THAT(Step(240.0f),
              ElementsAre("SetProperty(game_Time)=15", "SendEvent(minutesPlayed)=15"));
  // The next minute due is the one just handled plus one, not the next on the schedule: after 15
  // it is 16, although 20 is the next that sends an event.
  EXPECT_EQ(properties().NextLoggedMinute(), 16);
  // The sum is 59.99 + 0.02 + 0.5 + 540 + 60 + 240. The steps are floats and 59.99f is not exact,
  // hence the tolerance.
  EXPECT_NEAR(properties().SecondsPlayed(), 900.51, 1e-3);
}

// NaN needs a check of its own kind: it compares false with everything, so a plain "less than
// zero" test lets it through. Once added to the total it would stay there, since NaN plus a number
// is NaN, and JSON has no way to write NaN or infinity.
TEST_F(StandardPropertiesTest, StepsThatAreNoPlayTimeAreIgnoredWithAnErrorLine) {
  Step(0);
  EXPECT_THAT(Step(90.0f), ::testing::Contains("SendEvent(minutesPlayed)=1"));
  for (const float bad :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -30.0f}) {
    // A new capture for each bad value starts with no lines, so the count of one below belongs to
    // this value alone.
    testing::DevLogCapture log;
    EXPECT_THAT(Step(bad), IsEmpty()) << bad;
    // 90 is exact in both float and double, so an exact comparison is right here: a refused step
    // must leave the total untouched to the last bit.
    EXPECT_EQ(properties().SecondsPlayed(), 90.0) << bad;
    ASSERT_EQ(log.lines.size(), 1u) << bad;
    EXPECT_THAT(log.lines[0].message, ::testing::HasSubstr("is not play time; ignored"));
  }
  // The record stays a number, and the next start reads it back whole.
  EXPECT_THAT(*properties().GetSaveData(), ::testing::HasSubstr(R"("SecondsPlayed":90.0,)"));
  // Good time counts on from where it stood: 90 + 30 = 120 s, which is minute 2. The refused steps
  // used up no minute.
  EXPECT_THAT(Step(30.0f), ::testing::Contains("SendEvent(minutesPlayed)=2"));
}

TEST(PlayTimeSchedule, ReportsTheListedMinutesOnly) {
  const std::set<int32_t> reported = {1,  2,  3,  4,  5,  6,  7,  8,  9,   10,
                                      15, 20, 25, 30, 40, 50, 60, 80, 100, 120};
  // The range starts below zero and runs past the last listed minute, 120, so it covers negative
  // minutes, minute 0, the gaps between entries (such as 11 to 14) and the open end after the
  // list.
  for (int32_t minute = -2; minute <= 200; ++minute) {
    EXPECT_EQ(PlayTimeTracker::ShouldTrackMinutesPlayed(minute), reported.contains(minute))
        << "minute " << minute;
  }
}

// Play time goes out although StartTracking was not called, unlike the standard events further
// down. With the platform's consent withdrawn, the step to 121 s sends nothing, yet minute 2
// counts as handled and the next one due is 3. Giving consent later therefore brings no late
// report of minute 2.
TEST_F(StandardPropertiesTest, PlayTimeIgnoresTheTrackingSwitchButNotPlatformConsent) {
  ASSERT_FALSE(analytics->IsTracking());
  EXPECT_THAT(Step(61.0f), ::testing::Contains("SendEvent(minutesPlayed)=1"));
  platform->consent = false;
  EXPECT_THAT(Step(60.0f), IsEmpty());
  EXPECT_EQ(properties().NextLoggedMinute(), 3) << "the minute is used up all the same";
}

// IsFirstSession is a static member, so it is set on the class and not on this test's record. A
// first step of 61 s lands in minute 1 directly and passes over minute 0, which leaves one
// property and one event.
TEST_F(StandardPropertiesTest, ALaterSessionSetsNoFirstSessionMinutes) {
  StandardProperties::IsFirstSession = false;
  EXPECT_THAT(Step(61.0f), ElementsAre("SetProperty(game_Time)=1", "SendEvent(minutesPlayed)=1"));
}

TEST_F(StandardPropertiesTest, SavesTheRecordAsOneJsonObjectInTheBlockOfVersionTwo) {
  EXPECT_EQ(properties().GetSaveData(), kFreshBlock);
  EXPECT_EQ(properties().SaveDataVersion(), 2);
  EXPECT_TRUE(properties().IsDirtySaveData());
  // Clearing the dirty flag has no lasting effect on this record. Code that saves dirty records
  // alone will therefore still pick it up, which matters because play time grows without anyone
  // marking a change.
  properties().SetIsDirtySaveData(false);
  EXPECT_TRUE(properties().IsDirtySaveData()) << "written with every save";

  // Fractions of a second keep up to seven digits, without trailing zeros.
  properties().LoadSaveDataWrapper(SaveDataWrapper(
      R"({"LaunchCount":4,"SessionStart":"2024-05-01T11:59:30.1234567Z","FirstSeen":"2024-04-01T08:00:00.5Z",)"
      R"("LastSeen":"2024-05-01T12:00:00Z","SecondsPlayed":61.25,"NextLoggedMinute":2,"RvCount":7})",
      2));
  // The loaded LastSeen equals the tests' network time, so no new session begins and SessionStart
  // comes back as stored. With an older LastSeen the session check would replace it and the round
  // trip would not match. The keys come out in the record's fixed order.
  EXPECT_EQ(properties().GetSaveData(),
            R"({"LaunchCount":4,"SessionStart":"2024-05-01T11:59:30.1234567Z",)"
            R"("FirstSeen":"2024-04-01T08:00:00.5Z","LastSeen":"2024-05-01T12:00:00Z",)"
            R"("SecondsPlayed":61.25,"NextLoggedMinute":2,"RvCount":7})");
  EXPECT_EQ(properties().RvCount(), 7u);
  EXPECT_EQ(properties().SessionStart().Kind(), platform::DateTimeKind::Utc);
}

// The first load puts 9 into the rewarded video count under version 2. The second block is marked
// version 1 and says 2, but that key is not read for version 1, so the 9 stays. Starting from a
// count other than zero tells "left alone" apart from "reset to zero".
TEST_F(StandardPropertiesTest, AVersionOneBlockLoadsEverythingButTheRewardedVideoCount) {
  properties().LoadSaveDataWrapper(SaveDataWrapper(
      R"({"LaunchCount":3,"SessionStart":"2024-05-01T12:00:00Z","FirstSeen":"2024-05-01T12:00:00Z",)"
      R"("LastSeen":"2024-05-01T12:00:00Z","SecondsPlayed":300.5,"NextLoggedMinute":6,"RvCount":9})",
      2));
  properties().LoadSaveDataWrapper(SaveDataWrapper(
      R"({"LaunchCount":5,"SessionStart":"2024-04-01T12:00:00Z","FirstSeen":"2024-03-01T12:00:00Z",)"
      R"("LastSeen":"2024-05-01T11:58:00Z","SecondsPlayed":10,"NextLoggedMinute":1,"RvCount":2})",
      1));
  EXPECT_EQ(properties().LaunchCount(), 5);
  EXPECT_EQ(properties().FirstSeen(),
            platform::DateTime(2024, 3, 1, 12, 0, 0, platform::DateTimeKind::Utc));
  // The block holds 10 without a decimal point; a whole number is accepted for this floating-point
  // field.
  EXPECT_EQ(properties().SecondsPlayed(), 10.0);
  EXPECT_EQ(properties().NextLoggedMinute(), 1);
  EXPECT_EQ(properties().RvCount(), 9u);
}

TEST_F(StandardPropertiesTest, ANewSessionStartsOnlyThreeMinutesAfterTheRecordWasLastSeen) {
  // Builds blocks that differ in LastSeen alone, so a different outcome can come from nothing
  // else.
  const auto block = [](const char* lastSeen) {
    return SaveDataWrapper(
        std::string(R"({"LaunchCount":1,"SessionStart":"2024-04-01T00:00:00Z",)") +
            R"("FirstSeen":"2024-04-01T00:00:00Z","LastSeen":")" + lastSeen +
            R"(","SecondsPlayed":0,"NextLoggedMinute":0,"RvCount":0})",
        2);
  };
  const platform::DateTime now = core->CurrentTimeUtc();
  // The limits below are worked out for a clock at exactly 12:00:00. At another time they would
  // test nothing, so the test stops here.
  ASSERT_EQ(now, kNetworkTime);
  const platform::DateTime earlier(2024, 4, 1, 0, 0, 0, platform::DateTimeKind::Utc);

  // Both times lie less than three minutes back. The second is 11:57:00 plus one tick of 100
  // nanoseconds, or 2:59.9999999 ago, the longest gap that still continues the stored session.
  for (const char* lastSeen : {"2024-05-01T12:00:00Z", "2024-05-01T11:57:00.0000001Z"}) {
    SCOPED_TRACE(lastSeen);
    properties().LoadSaveDataWrapper(block(lastSeen));
    EXPECT_EQ(properties().SessionStart(), earlier);
    EXPECT_TRUE(StandardProperties::IsFirstSession);
  }
  // Exactly three minutes is enough: the limit itself belongs to the new session. The session
  // start moves to the current time and the first-session flag falls.
  properties().LoadSaveDataWrapper(block("2024-05-01T11:57:00Z"));
  EXPECT_EQ(properties().SessionStart(), now);
  EXPECT_FALSE(StandardProperties::IsFirstSession);
  EXPECT_EQ(properties().LastSeen(), platform::DateTime(2024, 5, 1, 11, 57, 0)) << "kept as stored";
}

// One damaged key discards the whole block: the record is made anew, as on a fresh install, and
// one error line names the reason. An empty JSON array parses well but is still refused, because
// the record must be an object. In the case with two bad keys, LaunchCount is named although
// RvCount stands first in the text.
TEST_F(StandardPropertiesTest, ADamagedBlockIsReplacedByANewOne) {
  testing::DevLogCapture errors;
  struct Case {
    const char* block;
    const char* reason;  // the end of the error line
  } cases[] = {
      {"not json", ": the block is not a JSON object"},
      {"[]", ": the block is not a JSON object"},
      {R"({"LaunchCount":"three"})", ": 'LaunchCount' is not a valid integer"},
      {R"({"FirstSeen":"yesterday"})", ": 'FirstSeen' is not an ISO 8601 date-time"},
      {R"({"SecondsPlayed":"long"})", ": 'SecondsPlayed' is not a number"},
      // The first damaged key in the record's order is the one named.
      {R"({"RvCount":-1,"LaunchCount":1.5})", ": 'LaunchCount' is not a valid integer"},
      {R"({"RvCount":-1})", ": 'RvCount' is not a valid integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // One capture serves the whole loop, so the previous case's line must go before the next load
    // for the count of one to hold.
    errors.lines.clear();
    properties().LoadSaveDataWrapper(SaveDataWrapper(std::string(c.block), 2));
    EXPECT_EQ(properties().GetSaveData(), kFreshBlock);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_THAT(errors.lines[0].tag, ::testing::EndsWith("[AnalyticsProperties]"));
    EXPECT_THAT(errors.lines[0].message, ::testing::EndsWith(c.reason));
  }
  // Missing keys are no damage: they keep their zero values.
  properties().LoadSaveDataWrapper(SaveDataWrapper(std::string(R"({"LaunchCount":2})"), 2));
  // The one key that is present is taken over, so this block was loaded and not replaced; a new
  // record would show a launch count of 1.
  EXPECT_EQ(properties().LaunchCount(), 2);
  EXPECT_EQ(properties().SecondsPlayed(), 0.0);
}

TEST_F(StandardPropertiesTest, UserPropertySettersCheckTheirTextAndKeepTheSavedCount) {
  analytics->StartTracking();
  // The list is emptied after StartTracking, so calls made by starting do not shift the indexes
  // used below.
  calls.clear();
  testing::DevLogCapture errors;
  properties().SetStartAppVersion("1.4.0");
  properties().SetSegment("whales");
  properties().SetRVCount(12);
  properties().SetStartAppVersion("");
  properties().SetStartAppVersion(std::nullopt);
  properties().SetSegment("");
  // This must be an ASSERT: the lines below index into `calls`, and a shorter list would be read
  // past its end. The three refused texts at the end add no call, so the list stops at three.
  ASSERT_THAT(Summary(calls), ElementsAre("A.SetProperty(start_Version)", "A.SetProperty(segment)",
                                          "A.SetProperty(rv_Count)"));
  EXPECT_EQ(*calls[0].value.As<std::string>(), "1.4.0");
  EXPECT_EQ(*calls[1].value.As<std::string>(), "whales");
  // As gives a null pointer when the value is of another kind, so this checks the integer type
  // before the next line dereferences it.
  ASSERT_NE(calls[2].value.As<uint32_t>(), nullptr) << "the count goes out as unsigned 32-bit";
  EXPECT_EQ(*calls[2].value.As<uint32_t>(), 12u);
  // SetRVCount sends the user property but leaves the count in the saved record alone. The two
  // have to be kept in step by whoever calls it.
  EXPECT_EQ(properties().RvCount(), 0u);
  EXPECT_THAT(errors.Messages(), ElementsAre("No app version was given.",
                                             "No app version was given.", "No segment was given."));
}

// The ad events take a missing or empty placement and still go out, whereas the property setters
// refuse such a text and log an error. An empty placement is sent as an empty string, a missing
// one as a value that holds nothing, with the "placement" key present in both cases.
TEST_F(StandardPropertiesTest, StandardEventsUseTheWireNamesAndParameterKinds) {
  analytics->StartTracking();
  calls.clear();
  StandardEvents& events = analytics->standardEvents();
  events.SendAdOfferedEvent("shop_rv");
  events.SendAdStartedEvent("");
  events.SendAdCompletedEvent(std::nullopt);
  events.SendTutorialStepStartedEvent(2, "aim");
  events.SendTutorialStepCompletedEvent(2, "throw");
  events.SendTimedEventStarted("weekend");

  ASSERT_THAT(Summary(calls),
              ElementsAre("A.SendEvent(rvOffered)", "A.SendEvent(rvStarted)",
                          "A.SendEvent(rvCompleted)", "A.SendEvent(tutorial_begin)",
                          "A.SendEvent(tutorial_complete)", "A.SendEvent(eventStarted)"));
  EXPECT_EQ(calls[0].dataCopy, (AnalyticsData{{"placement", AnalyticsValue("shop_rv")}}));
  EXPECT_EQ(calls[1].dataCopy, (AnalyticsData{{"placement", AnalyticsValue("")}}));
  EXPECT_EQ(calls[2].dataCopy, (AnalyticsData{{"placement", AnalyticsValue()}}));
  const AnalyticsData tutorial{{"tutorialVersion", AnalyticsValue(int32_t{2})},
                               {"tutorialStep", AnalyticsValue("aim")}};
  EXPECT_EQ(calls[3].dataCopy, tutorial);
  EXPECT_EQ(calls[3].dataCopy.begin()->first, "tutorialVersion") << "keys in the listed order";
  EXPECT_EQ(calls[5].dataCopy, (AnalyticsData{{"eventName", AnalyticsValue("weekend")}}));

  // Standard events are custom events: nothing goes out while the service is not tracking.
  analytics->StopTracking();
  calls.clear();
  events.SendAdOfferedEvent("shop_rv");
  EXPECT_THAT(calls, IsEmpty());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// There is no SetUp here: each test must choose its clock before it starts the core, since the
// record takes its dates from the clock during that start and the frames after it.
class PlayRecordStampTest : public testing::AnalyticsCoreTest {
 protected:
  // Clocks made from now on get kNetworkTime while `networkUp`, else no answer at all.
  void ClockWithNetwork(const bool& networkUp) {
    UnbiasedTimeSettings settings;
    // The flag is captured by reference, so flipping it changes the answers of a clock that
    // already exists. It also means the caller's variable must outlive the requests made with
    // these settings.
    settings.requestNetworkTime = [&networkUp](std::optional<std::string>, std::uint16_t, float) {
      std::promise<std::optional<std::int64_t>> answer;
      // The promise is fulfilled before its future is returned, so the answer is ready at once and
      // no thread is needed. The future keeps the shared result alive after the promise has gone.
      answer.set_value(networkUp ? std::optional(kNetworkTime.Ticks()) : std::nullopt);
      return answer.get_future();
    };
    UnbiasedTime::SetDefaultSettings(std::move(settings));
  }
};

// The first and last dates are kept for the life of the install. The device date is whatever
// the player set, so it stamps neither; the first network time does, in this run or a later one.
TEST_F(PlayRecordStampTest, TheOnceOnlyDatesWaitForANetworkTimeTheDeviceDateStampsNone) {
  // The device date lies years after the network time, so a date taken from the wrong source
  // cannot pass for the right one.
  const platform::DateTime device(2031, 7, 1, 0, 0, 0, platform::DateTimeKind::Utc);
  const platform::ScopedClockOverride deviceClock(device);
  // An unset date is the zero date in year 1, so "before year two" reads as "not stamped yet" in
  // the checks below.
  const platform::DateTime yearTwo(2, 1, 1, 0, 0, 0, platform::DateTimeKind::Utc);
  bool networkUp = false;
  ClockWithNetwork(networkUp);

  // A fresh install without network: the clock falls back to the device date.
  StartCore();
  world.Step(4);  // three failed tries, one a frame
  UnbiasedTime& offline = UnbiasedTime::Instance();
  ASSERT_FALSE(offline.ConfidenceIsHigh());
  ASSERT_GE(offline.UtcNow(), device);
  // A pointer and not a reference, because a restart brings a new service with its own record and
  // this has to be aimed at it again.
  const StandardProperties* record = &analytics->standardProperties();
  EXPECT_LT(record->FirstSeen(), yearTwo);
  EXPECT_LT(record->LastSeen(), yearTwo);
  EXPECT_GE(record->SessionStart(), device) << "a session's start takes any time";
  // Later device-time settings (a failed refresh) stamp nothing either.
  offline.GetTime();
  world.Step(4);
  EXPECT_LT(record->FirstSeen(), yearTwo);

  // Saved unset; the next run reaches the server and stamps them as it loads the record.
  core->OnQuit();
  ASSERT_NE(store.strings.size(), 0u);
  // The default settings reach clocks made after they are set, so the offline clock has to go
  // before the next run can have one that gets an answer.
  engine::Object::DestroyImmediate(offline.gameObject());
  UnbiasedTime::ResetProgramStateForTests();
  networkUp = true;
  ClockWithNetwork(networkUp);
  core = MakeCore();
  StartCore();
  record = &analytics->standardProperties();
  EXPECT_EQ(record->FirstSeen(), kNetworkTime);
  EXPECT_EQ(record->LastSeen(), kNetworkTime);
  EXPECT_EQ(record->LaunchCount(), 1) << "the same record, not a new one";

  // Within one run the first network time after a device-date start stamps them too.
  core->OnQuit();
  core = MakeCore();
  engine::Object::DestroyImmediate(UnbiasedTime::Instance().gameObject());
  UnbiasedTime::ResetProgramStateForTests();
  // The store is emptied after the old core has quit and been replaced, so this start finds no
  // record and counts as a fresh install.
  store.strings.clear();
  store.ints.clear();
  networkUp = false;
  ClockWithNetwork(networkUp);
  StartCore();
  world.Step(4);
  record = &analytics->standardProperties();
  ASSERT_LT(record->FirstSeen(), yearTwo);
  // Here the clock stays the same and just its answers change, so the dates must be stamped in the
  // middle of a run and not while a record loads.
  networkUp = true;
  UnbiasedTime::Instance().GetTime();
  world.Step(1);
  EXPECT_EQ(record->FirstSeen(), kNetworkTime);
  EXPECT_EQ(record->LastSeen(), kNetworkTime);
}

// The Core goes on while the clock's first request runs, so a fresh install's record is made
// before any time is known.
TEST_F(PlayRecordStampTest, ARecordMadeBeforeTheClockHadATimeIsStampedWhenTheTimeArrives) {
  analytics = std::make_shared<AnalyticsService>(
      &analyticsSettings, std::vector<std::shared_ptr<IAnalyticsPlatform>>{});
  analyticsCreator = std::make_unique<testing::FixedServiceCreator>(analytics);
  consentCreator.settings = &consentSettings;
  core->serviceCreators = {analyticsCreator.get(), &consentCreator};
  // The services are wired up by hand and no frame runs before Initialize. The clock's answer is
  // applied by a frame step, so it cannot have arrived when the record is made.
  core->Initialize();
  const StandardProperties& record = analytics->standardProperties();
  const platform::DateTime yearTwo(2, 1, 1, 0, 0, 0, platform::DateTimeKind::Utc);
  ASSERT_LT(record.FirstSeen(), yearTwo) << "the clock had a time before the record was made";

  world.Step(2);  // the first frame step applies the clock's answer
  EXPECT_EQ(record.FirstSeen(), kNetworkTime);
  // The session start was taken from a clock without a time as well, so it is put right along with
  // the two once-only dates.
  EXPECT_EQ(record.SessionStart(), kNetworkTime);
  EXPECT_EQ(record.LastSeen(), kNetworkTime);

  // Later times leave real dates alone.
  UnbiasedTime::Instance().GetTime();
  world.Step(120);
  EXPECT_EQ(record.FirstSeen(), kNetworkTime);

  // The saved block carries the real dates.
  core->OnQuit();
  core = MakeCore();
  StartCore();
  // Read through `analytics` again, because `record` refers to the service of the first run.
  EXPECT_EQ(analytics->standardProperties().FirstSeen(), kNetworkTime);
}

}  // namespace
}  // namespace velmora
