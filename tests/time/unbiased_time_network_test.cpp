// The clock over real UDP on loopback: the exchange runs on a worker while frames go on, and its
// result is applied by a later frame step.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/runtime.h"
#include "engine/testing/test_world.h"
#include "platform/datetime/date_time.h"
#include "tests/time/support/chrony_peer.h"
#include "tests/time/support/ntp_test_server.h"
#include "time/unbiased_time.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr std::int64_t kSecond = UnbiasedTime::TICKS_PER_SECOND;
constexpr std::int64_t k2100 = testing::NtpTestServer::kTicks2100;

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
  // The server's 2100-01-01 plus half the loopback wait, then whole running seconds.
  const std::int64_t sinceTransmit = clock.UtcNow().Ticks() - k2100;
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

TEST_F(UnbiasedTimeNetworkTest, AgreesWithChronydWithinASecond) {
  std::string whyNot;
  const auto peer = testing::ChronyPeer::Start(whyNot);
  if (!peer) GTEST_SKIP() << "chronyd cannot serve on loopback here: " << whyNot;
  UseServer(peer->port(), 2.0f);
  UnbiasedTime& clock = UnbiasedTime::Instance();
  FramesUntilCycleEnds();
  ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
  const std::int64_t system = platform::DateTime::UtcNow().Ticks();
  EXPECT_NEAR(static_cast<double>(clock.UtcNow().Ticks() - system), 0.0,
              static_cast<double>(kSecond));
}

}  // namespace
}  // namespace velmora
