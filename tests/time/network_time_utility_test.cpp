#include "time/network_time_utility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

#include "platform/errors/errors.h"
#include "tests/time/support/ntp_test_server.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;
using Reply = testing::NtpTestServer::Reply;

// Ticks of a civil UTC date, computed with the standard calendar as an independent reference.
std::int64_t TicksOf(std::chrono::sys_seconds instant) {
  using namespace std::chrono;
  const sys_days origin = year(1) / January / 1;
  return duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(instant - origin).count();
}

std::vector<std::uint8_t> ReplyBytes(std::uint32_t seconds, std::uint32_t fraction,
                                     std::uint8_t header = 0x1C, std::uint8_t stratum = 2,
                                     std::size_t length = 48) {
  std::vector<std::uint8_t> bytes(48, 0);
  bytes[0] = header;
  bytes[1] = stratum;
  for (int i = 0; i < 4; ++i) {
    bytes[40 + i] = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
    bytes[44 + i] = static_cast<std::uint8_t>(fraction >> (24 - 8 * i));
  }
  bytes.resize(length);
  return bytes;
}

TEST(NetworkTimeUtilityTest, ReadsTransmitTimePlusHalfTheWait) {
  using namespace std::chrono;
  const std::int64_t y2020 = TicksOf(sys_days(2020y / January / 1));
  ASSERT_EQ(y2020, 637'134'336'000'000'000);
  ASSERT_EQ(TicksOf(sys_days(1900y / January / 1)), NetworkTimeUtility::NTP_EPOCH_TICKS);

  struct Case {
    const char* name;
    std::uint32_t seconds, fraction;
    std::int64_t elapsed;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"2020 after a 20 ms wait", 3'786'825'600u, 0, 200'000, y2020 + 100'000},
      {"half-second fraction", 3'786'825'600u, 1u << 31, 0, y2020 + 5'000'000},
      // floor(0xFFFFFFFF * 10^7 / 2^32) = 9 999 999: the upper half of a 64-bit product.
      {"largest fraction", 3'786'825'600u, 0xFFFFFFFFu, 0, y2020 + 9'999'999},
      {"smallest fraction step rounds down to 0", 3'786'825'600u, 1, 0, y2020},
      {"odd wait halves toward zero", 3'786'825'600u, 0, 3, y2020 + 1},
      {"seconds above 2^31 read unsigned", 0x80000000u, 0, 0,
       TicksOf(sys_days(1968y / January / 20) + 3h + 14min + 8s)},
      {"last second of the era", 0xFFFFFFFFu, 0, 0,
       TicksOf(sys_days(2036y / February / 7) + 6h + 28min + 15s)},
      {"seconds zero with a fraction is a time", 0, 1u << 31, 0,
       NetworkTimeUtility::NTP_EPOCH_TICKS + 5'000'000},
  };
  for (const Case& c : cases) {
    const auto bytes = ReplyBytes(c.seconds, c.fraction);
    EXPECT_EQ(NetworkTimeUtility::ReadReply(bytes, c.elapsed), std::optional(c.expected)) << c.name;
  }
}

TEST(NetworkTimeUtilityTest, RepliesThatCarryNoServerTimeGiveNoValue) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case rejected[] = {
      {"kiss-o'-death, stratum 0", ReplyBytes(3'786'825'600u, 0, 0x1C, 0)},
      {"client mode echoed back", ReplyBytes(3'786'825'600u, 0, 0x1B)},
      {"symmetric active mode", ReplyBytes(3'786'825'600u, 0, 0x19)},
      {"mode 0", ReplyBytes(3'786'825'600u, 0, 0x18)},
      {"zero transmit timestamp", ReplyBytes(0, 0)},
      {"47 bytes", ReplyBytes(3'786'825'600u, 0, 0x1C, 2, 47)},
      {"empty", {}},
  };
  for (const Case& c : rejected) {
    EXPECT_EQ(NetworkTimeUtility::ReadReply(c.bytes, 0), std::nullopt) << c.name;
  }
  // Broadcast mode and any leap indicator are still a server's time.
  EXPECT_TRUE(NetworkTimeUtility::ReadReply(ReplyBytes(3'786'825'600u, 0, 0x1D), 0).has_value());
  EXPECT_TRUE(NetworkTimeUtility::ReadReply(ReplyBytes(3'786'825'600u, 0, 0xDC), 0).has_value());
}

TEST(NetworkTimeUtilityTest, ElapsedTicksTruncateAndDoNotOverflow) {
  EXPECT_EQ(NetworkTimeUtility::ElapsedTicks(20'000'000, 1'000'000'000), 200'000);  // 20 ms
  EXPECT_EQ(NetworkTimeUtility::ElapsedTicks(1, 3), 3'333'333);
  EXPECT_EQ(NetworkTimeUtility::ElapsedTicks(99, 1'000'000'000), 0);
  // A day at 1 GHz: delta * 10^7 alone would overflow 64 bits.
  EXPECT_EQ(NetworkTimeUtility::ElapsedTicks(86'400'000'000'000, 1'000'000'000),
            86'400 * NetworkTimeUtility::TICKS_PER_SECOND);
}

class NetworkExchangeTest : public ::testing::Test {
 protected:
  std::optional<std::int64_t> Ask(float timeout = 2.0f) {
    return NetworkTimeUtility::RequestNetworkTime("127.0.0.1", server_.port(), timeout);
  }
  testing::NtpTestServer server_;
};

TEST_F(NetworkExchangeTest, SendsAClientRequestAndCorrectsByHalfTheMeasuredWait) {
  Reply reply;
  reply.delay = milliseconds(60);
  server_.SetReply(reply);
  const std::int64_t transmit = 637'134'336'000'000'000;

  const auto ticks = Ask();
  ASSERT_TRUE(ticks.has_value());
  // The server waited 60 ms before answering, so at least 30 ms were added; far less than the
  // time-out in any case.
  EXPECT_GE(*ticks - transmit, 300'000);
  EXPECT_LT(*ticks - transmit, 10'000'000);

  NetworkTimeUtility::Packet expected{};
  expected[0] = 0x1B;
  EXPECT_EQ(server_.LastRequest(), expected);
}

TEST_F(NetworkExchangeTest, BadOrMissingRepliesGiveNoValue) {
  struct Case {
    const char* name;
    Reply reply;
  };
  Reply silent;
  silent.silent = true;
  Reply shortReply;
  shortReply.length = 20;
  Reply garbage;
  garbage.raw = std::vector<std::uint8_t>(48, 0xFF);  // mode 7
  Reply text;
  text.raw = {'h', 'e', 'l', 'l', 'o'};
  Reply kissOfDeath;
  kissOfDeath.stratum = 0;
  const Case cases[] = {{"silent", silent},
                        {"20-byte reply", shortReply},
                        {"all 0xFF", garbage},
                        {"text", text},
                        {"kiss-o'-death", kissOfDeath}};
  for (const Case& c : cases) {
    server_.SetReply(c.reply);
    EXPECT_EQ(Ask(0.2f), std::nullopt) << c.name;
  }
  // Time-outs that truncate to 0 ms or make no sense must still time out, not wait for ever.
  server_.SetReply(silent);
  for (const float timeout : {0.0004f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(Ask(timeout), std::nullopt) << timeout;
  }
}

TEST(NetworkTimeUtilityTest, UnreachableOrUnresolvableServersGiveNoValue) {
  // Nobody listens: "port unreachable" ends the wait long before the 30 s time-out.
  EXPECT_EQ(NetworkTimeUtility::RequestNetworkTime("127.0.0.1", testing::UnusedLoopbackPort(), 30),
            std::nullopt);
  // Not a valid DNS name (a 64-character label), rejected without asking any server.
  EXPECT_EQ(NetworkTimeUtility::RequestNetworkTime(std::string(64, 'x') + ".invalid", 123, 30),
            std::nullopt);
  EXPECT_EQ(NetworkTimeUtility::RequestNetworkTime(std::string(), 123, 30), std::nullopt);
}

TEST(NetworkTimeUtilityTest, MissingServerIsAnArgumentError) {
  try {
    (void)NetworkTimeUtility::RequestNetworkTime(std::nullopt, 123, 5);
    FAIL() << "no error";
  } catch (const platform::ArgumentNoneError& error) {
    EXPECT_EQ(error.ParamName(), "ntpServer");
  }
  auto pending = NetworkTimeUtility::GetNetworkTime(std::nullopt, 123, 5);
  EXPECT_THROW((void)pending.get(), platform::ArgumentNoneError);
}

TEST_F(NetworkExchangeTest, AsynchronousRequestReturnsBeforeTheReplyArrives) {
  server_.Hold();
  auto pending = NetworkTimeUtility::GetNetworkTime("127.0.0.1", server_.port(), 5.0f);
  ASSERT_TRUE(server_.WaitForRequests(1, milliseconds(5000)));
  // The worker is now inside its receive; the caller's future is not ready.
  EXPECT_EQ(pending.wait_for(milliseconds(0)), std::future_status::timeout);
  server_.Release();
  ASSERT_EQ(pending.wait_for(milliseconds(5000)), std::future_status::ready);
  const auto ticks = pending.get();
  ASSERT_TRUE(ticks.has_value());
  EXPECT_GE(*ticks, 637'134'336'000'000'000);
}

}  // namespace
}  // namespace velmora
