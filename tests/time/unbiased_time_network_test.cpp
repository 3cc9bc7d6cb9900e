// The clock over real UDP on loopback: the exchange runs on a worker while frames go on, and its
// result is applied by a later frame step.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/testing/test_world.h"
#include "platform/datetime/date_time.h"
#include "tests/core/dev_log_capture.h"
#include "tests/time/support/chrony_peer.h"
#include "tests/time/support/ntp_test_server.h"
#include "time/network_time_utility.h"
#include "time/unbiased_time.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr std::int64_t kSecond = UnbiasedTime::TICKS_PER_SECOND;

class UnbiasedTimeNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override { UnbiasedTime::ResetProgramStateForTests(); }
  void TearDown() override { UnbiasedTime::ResetProgramStateForTests(); }

  void UseServer(std::uint16_t port, float timeoutSeconds) {
    UnbiasedTimeSettings settings;
    settings.ntpServer = "127.0.0.1";
    settings.port = port;
    settings.timeoutSeconds = timeoutSeconds;
    UnbiasedTime::SetDefaultSettings(settings);
  }

  // Runs frames until the cycle is over (a bound on wall time only guards against a hang);
  // returns how many frames ran meanwhile.
  int FramesUntilCycleEnds() {
    const auto limit = steady_clock::now() + std::chrono::seconds(10);
    int frames = 0;
    while (UnbiasedTime::Status() == TimeStatus::Updating && steady_clock::now() < limit) {
      world_.Step();
      ++frames;
      std::this_thread::sleep_for(milliseconds(1));
    }
    return frames;
  }

  // Runs a cycle against a server sending `reply`, with 100 ms time-outs, and checks that it
  // fails after three tries and seeds the clock from the device; returns the frames it took.
  int ExpectFailingCycle(const testing::NtpTestServer::Reply& reply) {
    const platform::DateTime device(2024, 3, 1, 12, 0, 0, platform::DateTimeKind::Utc);
    platform::ScopedClockOverride deviceClock(device);
    testing::NtpTestServer server;
    server.SetReply(reply);
    UseServer(server.port(), 0.1f);
    UnbiasedTime& clock = UnbiasedTime::Instance();
    const int frames = FramesUntilCycleEnds();
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
    EXPECT_EQ(server.RequestCount(), 3);
    EXPECT_FALSE(clock.ConfidenceIsHigh());
    EXPECT_GE(clock.TimeTicks(), device.Ticks());
    EXPECT_LT(clock.TimeTicks(), device.Ticks() + 60 * kSecond);
    return frames;
  }

  engine::testing::TestWorld world_;
  engine::Runtime& runtime_ = world_.runtime();
};

TEST_F(UnbiasedTimeNetworkTest, FramesGoOnWhileTheServerHoldsItsAnswer) {
  testing::NtpTestServer server;
  server.Hold();
  UseServer(server.port(), 5.0f);
  UnbiasedTime& clock = UnbiasedTime::Instance();
  ASSERT_TRUE(server.WaitForRequests(1, milliseconds(5000)));

  // Ten seconds of running time while the worker waits in its receive: a frame step that waited
  // on the network could not return before the server answers.
  for (int frame = 0; frame < 600; ++frame) world_.Step();
  EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
  EXPECT_EQ(server.RequestCount(), 1);
  EXPECT_EQ(clock.UtcNow().Ticks(), 10 * kSecond);  // running time only, from 0001-01-01

  server.Release();
  FramesUntilCycleEnds();
  ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
  EXPECT_TRUE(clock.ConfidenceIsHigh());
  // The served time plus half the loopback wait, then whole running seconds.
  const std::int64_t sinceTransmit = clock.UtcNow().Ticks() - testing::ServedTicks();
  EXPECT_GE(sinceTransmit, 0);
  EXPECT_LT(sinceTransmit, kSecond);
}

// Three tries against `reply` with 100 ms time-outs; returns the frames run meanwhile.
TEST_F(UnbiasedTimeNetworkTest, SilentServerTimesOutWithoutHoldingFrames) {
  testing::NtpTestServer::Reply silent;
  silent.silent = true;
  // Three 100 ms time-outs pass while frames are pumped every millisecond; frame steps that
  // waited on the network would number about three.
  EXPECT_GT(ExpectFailingCycle(silent), 30);
}

TEST_F(UnbiasedTimeNetworkTest, GarbageRepliesFailEveryTry) {
  testing::NtpTestServer::Reply garbage;
  garbage.raw = std::vector<std::uint8_t>(48, 0xFF);  // mode 7: not a server
  ExpectFailingCycle(garbage);
}

// Far-future answers, one or a flood of them, once set the clock (and through it the dates that
// are stamped once) with high confidence. Now every try fails and says so once.
TEST_F(UnbiasedTimeNetworkTest, TimesFarBeyondTheBuildFailEveryTryWithOneLineEach) {
  const std::int64_t beyond = NetworkTimeUtility::PlausibleWindow().last + 1;
  const auto secondsField = [](std::int64_t ticks) {
    return static_cast<std::uint32_t>((ticks - NetworkTimeUtility::NTP_EPOCH_TICKS) /
                                      NetworkTimeUtility::TICKS_PER_SECOND);
  };
  struct Case {
    const char* name;
    std::uint32_t seconds;
    int copies;
  };
  const Case cases[] = {
      {"a second after the window", secondsField(beyond) + 1, 1},
      {"0x7FFFFFFF", 0x7FFFFFFFu, 1},
      {"2099", secondsField(platform::DateTime(2099, 7, 1, 0, 0, 0).Ticks()), 1},
      {"a flood", secondsField(beyond) + 1, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DevLogCapture log;
    testing::NtpTestServer::Reply reply;
    reply.seconds = c.seconds;
    reply.copies = c.copies;
    ExpectFailingCycle(reply);
    int refusals = 0;
    for (const testing::CapturedLine& line : log.lines) {
      refusals += line.tag.find("[NetworkTime]") != std::string::npos &&
                  line.message.find("; the answer is refused.") != std::string::npos;
    }
    EXPECT_EQ(refusals, 3) << "one line for each of the three tries";
    // The next case starts with a fresh clock, as a fresh program would.
    if (UnbiasedTime* clock = UnbiasedTime::FindInstance()) {
      engine::Object::DestroyImmediate(clock->gameObject());
    }
    UnbiasedTime::ResetProgramStateForTests();
  }
}

TEST_F(UnbiasedTimeNetworkTest, AgreesWithChronydWithinASecond) {
  const auto peer = testing::ChronyPeer::Start();
  if (!peer) GTEST_SKIP() << "chronyd cannot serve on loopback here: " << peer.error();
  UseServer(peer.value()->port(), 2.0f);
  UnbiasedTime& clock = UnbiasedTime::Instance();
  FramesUntilCycleEnds();
  ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
  const std::int64_t system = platform::DateTime::UtcNow().Ticks();
  EXPECT_NEAR(static_cast<double>(clock.UtcNow().Ticks() - system), 0.0,
              static_cast<double>(kSecond));
}

}  // namespace
}  // namespace velmora
