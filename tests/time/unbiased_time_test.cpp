// The clock's rules, against a scripted network (requests answered by the test) and the engine's
// fixed-step clocks, so that every step is deterministic and no test waits.

#include "time/unbiased_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/testing/test_world.h"
#include "platform/datetime/time_zone.h"
#include "platform/errors/errors.h"

namespace velmora {
namespace {

using platform::DateTime;
using platform::DateTimeKind;

constexpr std::int64_t kSecond = UnbiasedTime::TICKS_PER_SECOND;

// Records every request; the test answers the oldest open one.
class ScriptedNetwork {
 public:
  struct Call {
    std::optional<std::string> server;
    std::uint16_t port = 0;
    float timeout = 0;
  };

  NetworkTimeRequest Requester() {
    return [this](std::optional<std::string> server, std::uint16_t port, float timeout) {
      if (throwOnRequest) throw std::runtime_error("no worker");
      calls_.push_back({std::move(server), port, timeout});
      open_.emplace_back();
      return open_.back().get_future();
    };
  }
  void Answer(std::optional<std::int64_t> ticks) {
    ASSERT_FALSE(open_.empty()) << "no open request";
    open_.front().set_value(ticks);
    open_.pop_front();
  }
  void FailWith(std::exception_ptr error) {
    ASSERT_FALSE(open_.empty()) << "no open request";
    open_.front().set_exception(error);
    open_.pop_front();
  }
  int Count() const { return static_cast<int>(calls_.size()); }
  int Open() const { return static_cast<int>(open_.size()); }
  const Call& Last() const { return calls_.back(); }

  bool throwOnRequest = false;

 private:
  std::vector<Call> calls_;
  std::deque<std::promise<std::optional<std::int64_t>>> open_;
};

class UnbiasedTimeTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kNetwork = 638'000'000'000'000'000;  // 2022-08-...
  static constexpr std::int64_t kDevice = 630'000'000'000'000'000;   // 1997-...

  void SetUp() override {
    UnbiasedTime::ResetProgramStateForTests();
    UnbiasedTimeSettings settings;
    settings.ntpServer = "ntp.test";
    settings.requestNetworkTime = network_.Requester();
    UnbiasedTime::SetDefaultSettings(settings);
  }
  void TearDown() override { UnbiasedTime::ResetProgramStateForTests(); }

  // Running time jumps by `seconds` in one frame.
  void Advance(double seconds) { world_.StepFrame(seconds); }

  struct Received {
    bool success;
    DateTime now;
  };
  void Listen(UnbiasedTime& clock) {
    clock.onTimeReceive.Add([this](bool success, DateTime now) {
      received_.push_back({success, now});
    });
  }

  platform::ScopedTimeZone zone_{"UTC"};
  platform::ScopedClockOverride device_{DateTime(kDevice, DateTimeKind::Utc)};
  ScriptedNetwork network_;
  engine::testing::TestWorld world_;
  engine::Runtime& runtime_ = world_.runtime();
  std::vector<Received> received_;
};

TEST_F(UnbiasedTimeTest, InstanceMakesOneSurvivingClockThatAsksAtOnce) {
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Uninitialized);
  EXPECT_EQ(UnbiasedTime::FindInstance(), nullptr);

  UnbiasedTime& clock = UnbiasedTime::Instance();
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
  ASSERT_EQ(network_.Count(), 1);
  EXPECT_EQ(network_.Last().server, std::optional<std::string>("ntp.test"));
  EXPECT_EQ(network_.Last().port, 123);
  EXPECT_FLOAT_EQ(network_.Last().timeout, 5.0f);

  EXPECT_EQ(clock.gameObject().name(), "UnbiasedTimeManager");
  EXPECT_EQ(clock.gameObject().scene(), &runtime_.survivorsScene());
  EXPECT_EQ(clock.Now(), DateTime());  // before the first frame step
  EXPECT_FALSE(clock.ConfidenceIsHigh());

  EXPECT_EQ(&UnbiasedTime::Instance(), &clock);
  EXPECT_EQ(network_.Count(), 1);
  int named = 0;
  for (engine::GameObject* object : runtime_.allObjects())
    named += object->name() == "UnbiasedTimeManager";
  EXPECT_EQ(named, 1);
}

TEST_F(UnbiasedTimeTest, NetworkTimeRunsOnWholeRunningSecondsWhateverTheDeviceSays) {
  UnbiasedTime& clock = UnbiasedTime::Instance();
  Listen(clock);
  Advance(9.5);  // running 9.5 s: nothing known yet, so the clock shows running time from 0001
  EXPECT_EQ(clock.UtcNow().Ticks(), 9 * kSecond);

  network_.Answer(kNetwork);
  Advance(0.5);  // running second 10: the answer is applied
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
  EXPECT_TRUE(clock.ConfidenceIsHigh());
  EXPECT_EQ(clock.UtcNow().Ticks(), kNetwork);
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_TRUE(received_[0].success);
  EXPECT_EQ(received_[0].now.Ticks(), kNetwork);

  platform::ScopedClockOverride playerMovedTheDate(DateTime(2030, 1, 1, DateTimeKind::Utc));
  Advance(4.9);  // 14.9 s
  EXPECT_EQ(clock.UtcNow().Ticks(), kNetwork + 4 * kSecond);
  Advance(0.1);  // 15 s
  EXPECT_EQ(clock.UtcNow().Ticks(), kNetwork + 5 * kSecond);
  EXPECT_EQ(clock.TimeTicks(), kNetwork + 5 * kSecond);
  EXPECT_EQ(clock.UtcNow().Kind(), DateTimeKind::Utc);
  EXPECT_EQ(network_.Count(), 1);
}

TEST_F(UnbiasedTimeTest, NowIsLocalTimeAndUtcNowTheSameInstant) {
  platform::ScopedTimeZone berlinWinter("XXX-1");  // UTC+1, no daylight saving
  UnbiasedTime& clock = UnbiasedTime::Instance();
  network_.Answer(kNetwork);
  Advance(1.0);
  EXPECT_EQ(clock.UtcNow().Ticks(), kNetwork);
  EXPECT_EQ(clock.Now().Ticks(), kNetwork + 3600 * kSecond);
  EXPECT_EQ(clock.Now().Kind(), DateTimeKind::Local);

  // Zones behind UTC clamp the earliest date instead of failing.
  platform::ScopedTimeZone behind("XXX+5");
  EXPECT_EQ(UnbiasedTime::GetLocalDateTime(0), DateTime(0, DateTimeKind::Local));
  EXPECT_EQ(UnbiasedTime::GetLocalDateTime(0).Kind(), DateTimeKind::Local);
  platform::ScopedTimeZone ahead("XXX-2");
  EXPECT_EQ(UnbiasedTime::GetLocalDateTime(0).Ticks(), 2 * 3600 * kSecond);
}

// New York's clocks go back at 06:00 UTC on 2024-11-03; the running clock passes through both
// 01:30s, each with its own offset.
TEST_F(UnbiasedTimeTest, NowCarriesTheOffsetInForceThroughTheRepeatedHour) {
  platform::ScopedTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
  const DateTime start(2024, 11, 3, 5, 0, 0, DateTimeKind::Utc);
  UnbiasedTime& clock = UnbiasedTime::Instance();
  network_.Answer(start.Ticks());
  Advance(1.0);
  ASSERT_EQ(clock.UtcNow(), start);
  struct Step {
    double seconds;
    const char* now;
  };
  for (const Step step : {Step{1800, "2024-11-03T01:30:00.0000000-04:00"},
                          Step{1800, "2024-11-03T01:00:00.0000000-05:00"},
                          Step{1800, "2024-11-03T01:30:00.0000000-05:00"}}) {
    Advance(step.seconds);
    EXPECT_EQ(clock.Now().ToString("o", platform::Culture::Invariant()), step.now);
    EXPECT_EQ(clock.Now().ToUniversalTime(), clock.UtcNow()) << step.now;
  }
}

TEST_F(UnbiasedTimeTest, RefreshStartsOnTheFirstFrameAfterTheInterval) {
  UnbiasedTime& clock = UnbiasedTime::Instance();
  network_.Answer(kNetwork);
  Advance(10.0);  // set at running second 10
  Advance(64.0);  // 74 s: exactly 64 s since, not more
  EXPECT_EQ(network_.Count(), 1);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
  Advance(1.0);  // 75 s
  EXPECT_EQ(network_.Count(), 2);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);

  // A shorter interval, set in seconds.
  clock.SetRefreshInterval(5);
  EXPECT_EQ(clock.RefreshInterval(), 5);
  network_.Answer(kNetwork + 100 * kSecond);
  Advance(1.0);  // set at 76 s
  Advance(6.0);  // 82 s
  EXPECT_EQ(network_.Count(), 3);
}

TEST_F(UnbiasedTimeTest, UnreachableFromTheStartSeedsFromTheDeviceOnce) {
  UnbiasedTime& clock = UnbiasedTime::Instance();
  Listen(clock);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_EQ(network_.Count(), attempt);
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
    network_.Answer(std::nullopt);
    Advance(1.0);  // the failure is applied and the next try starts in this frame step
  }
  EXPECT_EQ(network_.Count(), 3);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
  EXPECT_FALSE(clock.ConfidenceIsHigh());
  EXPECT_EQ(clock.UtcNow().Ticks(), kDevice);
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_FALSE(received_[0].success);
  EXPECT_EQ(received_[0].now.Ticks(), kDevice);

  // Once seeded, the device clock plays no part: the next failed cycle keeps the running clock
  // (and, though the refresh is still due, the frame step waits before another cycle).
  platform::ScopedClockOverride moved(DateTime(2031, 5, 5, DateTimeKind::Utc));
  Advance(65.0);  // due: a new cycle
  ASSERT_EQ(network_.Count(), 4);
  for (int i = 0; i < 3; ++i) {
    network_.Answer(std::nullopt);
    Advance(0.0);
  }
  EXPECT_EQ(network_.Count(), 6);
  EXPECT_FALSE(clock.ConfidenceIsHigh());
  EXPECT_EQ(clock.UtcNow().Ticks(), kDevice + 65 * kSecond);
  EXPECT_EQ(received_.size(), 1u);
}

TEST_F(UnbiasedTimeTest, FailedCycleAfterSuccessKeepsConfidenceAndWaitsBeforeTheNext) {
  UnbiasedTime& clock = UnbiasedTime::Instance();
  network_.Answer(kNetwork);
  Advance(1.0);
  Advance(65.0);  // 66 s: refresh due, cycle 2
  ASSERT_EQ(network_.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    network_.Answer(std::nullopt);
    Advance(0.0);
  }
  EXPECT_EQ(network_.Count(), 4);
  network_.Answer(std::nullopt);
  // The third failure ends the cycle; the refresh is still due, but the next cycle waits.
  Advance(0.0);
  EXPECT_EQ(network_.Count(), 4);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
  EXPECT_TRUE(clock.ConfidenceIsHigh());
  EXPECT_EQ(clock.UtcNow().Ticks(), kNetwork + 65 * kSecond);
  Advance(14.0);
  EXPECT_EQ(network_.Count(), 4);
  Advance(1.0);  // 15 s later
  EXPECT_EQ(network_.Count(), 5);
}

// An offline phone, frame by frame over half an hour of running time: every request fails at
// once. Cycles keep their three tries, the pauses between cycles grow to a cap of a few minutes,
// and a success or regaining focus starts over from the shortest pause.
TEST_F(UnbiasedTimeTest, OfflineRefreshesBackOffAndFocusOrSuccessResetsThePause) {
  UnbiasedTime& clock = UnbiasedTime::Instance();
  network_.Answer(kNetwork);
  Advance(1.0);
  double running = 1.0;
  std::vector<double> requestTimes;  // running seconds of every request from here on
  const auto frame = [&](double seconds) {
    const int before = network_.Count();
    Advance(seconds);
    running += seconds;
    for (int i = before; i < network_.Count(); ++i) requestTimes.push_back(running);
  };
  const auto offlineFor = [&](double seconds) {
    for (const double end = running + seconds; running < end - 1e-9;) {
      while (network_.Open() > 0) network_.Answer(std::nullopt);
      frame(0.25);
    }
  };
  // Starts of cycles: each cycle's three requests go out in consecutive frames.
  const auto cycleStarts = [&] {
    std::vector<double> starts;
    for (std::size_t i = 0; i < requestTimes.size(); i += 3) starts.push_back(requestTimes[i]);
    return starts;
  };

  offlineFor(30 * 60);
  std::vector<double> starts = cycleStarts();
  ASSERT_GE(starts.size(), 5u);
  EXPECT_LE(requestTimes.size(), 3u * 14) << "half an hour offline";
  for (std::size_t i = 0; i + 3 <= requestTimes.size(); i += 3) {
    EXPECT_LE(requestTimes[i + 2] - requestTimes[i], 1.0) << "a cycle's tries follow at once";
  }
  for (std::size_t i = 2; i < starts.size(); ++i) {
    const double gap = starts[i] - starts[i - 1];
    EXPECT_GE(gap, starts[i - 1] - starts[i - 2] - 1) << "pauses never shrink while offline";
    EXPECT_LE(gap, 4 * 60 + 2) << "capped at a few minutes";
  }
  EXPECT_GE(starts.back() - starts[starts.size() - 2], 4 * 60 - 2) << "the cap is reached";
  // The first minute after losing the network: a handful of requests, not hundreds.
  const double outage = starts.front();
  int firstMinute = 0;
  for (const double t : requestTimes) firstMinute += t < outage + 60;
  EXPECT_LE(firstMinute, 12);

  // Focus tries at once; the pause after that cycle fails is the shortest one again.
  offlineFor(2);  // the last cycle is over
  ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
  requestTimes.clear();
  const auto focus = [&] {
    const int before = network_.Count();
    runtime_.SendFocus(true);
    for (int i = before; i < network_.Count(); ++i) requestTimes.push_back(running);
  };
  focus();
  ASSERT_EQ(network_.Open(), 1) << "focus asked at once";
  offlineFor(20);
  EXPECT_EQ(cycleStarts().size(), 2u) << "the focus cycle, and one more 15 s after it failed";

  // After a success, too, the next failed cycle waits the shortest pause only.
  offlineFor(2);
  focus();
  network_.Answer(kNetwork);
  frame(0.25);
  ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
  EXPECT_TRUE(clock.ConfidenceIsHigh());
  requestTimes.clear();
  offlineFor(64 + 1 + 16);
  EXPECT_EQ(cycleStarts().size(), 2u) << "the refresh after 64 s, then one 15 s after it failed";
}

TEST_F(UnbiasedTimeTest, RequestsDuringACycleChangeNothingAndFocusStartsAFreshOne) {
  UnbiasedTime& clock = UnbiasedTime::Instance();
  clock.GetTime();
  clock.Initialize();
  runtime_.SendFocus(true);
  EXPECT_EQ(network_.Count(), 1);

  network_.Answer(kNetwork);
  Advance(1.0);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
  runtime_.SendFocus(false);
  EXPECT_EQ(network_.Count(), 1);
  runtime_.SendFocus(true);  // long before the interval
  EXPECT_EQ(network_.Count(), 2);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);

  // A cycle started by focus has its own three tries.
  for (int i = 0; i < 3; ++i) {
    network_.Answer(std::nullopt);
    Advance(0.0);
  }
  EXPECT_EQ(network_.Count(), 4);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
  clock.GetTime();
  EXPECT_EQ(network_.Count(), 5);
}

TEST_F(UnbiasedTimeTest, ErrorsOfARequestCountAsFailedTries) {
  UnbiasedTime& clock = UnbiasedTime::Instance();
  network_.FailWith(std::make_exception_ptr(platform::ArgumentNoneError("ntpServer")));
  Advance(0.0);
  EXPECT_EQ(network_.Count(), 2);
  network_.throwOnRequest = true;  // the next tries cannot even start
  network_.Answer(std::nullopt);
  Advance(0.0);
  EXPECT_EQ(network_.Count(), 2);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
  EXPECT_EQ(clock.UtcNow().Ticks(), kDevice);
}

TEST_F(UnbiasedTimeTest, NoRetriesMeansACycleFailsWithoutARequest) {
  UnbiasedTimeSettings settings = UnbiasedTime::DefaultSettings();
  settings.maxRetry = 0;
  UnbiasedTime::SetDefaultSettings(settings);
  UnbiasedTime& clock = UnbiasedTime::Instance();
  EXPECT_EQ(network_.Count(), 0);
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
  EXPECT_EQ(clock.TimeTicks(), kDevice);
  clock.maxRetry = -1;
  clock.GetTime();
  EXPECT_EQ(network_.Count(), 0);
}

TEST_F(UnbiasedTimeTest, ADestroyedClockIsReplacedAndDoesNotLeaveACycleRunning) {
  UnbiasedTime& first = UnbiasedTime::Instance();
  engine::Object::DestroyImmediate(first.gameObject());
  EXPECT_EQ(UnbiasedTime::FindInstance(), nullptr);
  EXPECT_NE(UnbiasedTime::Status(), TimeStatus::Updating);

  UnbiasedTime& second = UnbiasedTime::Instance();
  EXPECT_EQ(UnbiasedTime::FindInstance(), &second);
  EXPECT_EQ(network_.Count(), 2);  // the new clock asks again
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
}

// The running time comes from the frames' deltas, which a replay file gives: one beyond any date
// overflowed the ticks. The clock stops at the end of the date range instead, and reads a running
// time that is no time at all as the start.
TEST_F(UnbiasedTimeTest, ARunningTimeBeyondTheDateRangeStopsTheClockAtItsEnd) {
  double running = 10;
  UnbiasedTimeSettings settings = UnbiasedTime::DefaultSettings();
  settings.runningSeconds = [&running] { return running; };
  UnbiasedTime::SetDefaultSettings(settings);
  UnbiasedTime& clock = UnbiasedTime::Instance();
  network_.Answer(kNetwork);
  world_.Step();
  ASSERT_EQ(clock.TimeTicks(), kNetwork);

  constexpr std::int64_t kLastSecond = DateTime::MaxTicks / kSecond * kSecond;
  const struct {
    double seconds;
    std::int64_t ticks;
  } cases[] = {
      {1e308, kNetwork + kLastSecond - 10 * kSecond},
      {std::numeric_limits<double>::infinity(), kNetwork + kLastSecond - 10 * kSecond},
      {1e12, kNetwork + kLastSecond - 10 * kSecond},  // 1e19 ticks: beyond a 64-bit count
      {9.2e11, kNetwork + kLastSecond - 10 * kSecond},
      {3.1e11, kNetwork + (310'000'000'000 - 10) * kSecond},
      {std::nan(""), kNetwork - 10 * kSecond},
      {-5, kNetwork - 10 * kSecond},
  };
  for (const auto& c : cases) {
    running = c.seconds;
    EXPECT_EQ(clock.TimeTicks(), c.ticks) << c.seconds;
    world_.Step();  // the frame step's interval test and the date conversion
    EXPECT_LE(clock.UtcNow().Ticks(), DateTime::MaxTicks) << c.seconds;
  }
}

}  // namespace
}  // namespace velmora
