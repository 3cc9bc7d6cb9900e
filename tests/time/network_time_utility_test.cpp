#include "time/network_time_utility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>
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
  // Year 1 is the zero point of the tick count. The ratio below makes one unit a ten-millionth of
  // a second.
  const sys_days origin = year(1) / January / 1;
  return duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(instant - origin).count();
}

// Builds a reply that is valid by default, so a caller can spoil one property at a time. The
// header 0x1C is binary 00 011 100: leap indicator 0, version 3, mode 4 (server). Seconds and
// fraction form the transmit timestamp in bytes 40 to 47; everything else stays zero.
std::vector<std::uint8_t> ReplyBytes(std::uint32_t seconds, std::uint32_t fraction,
                                     std::uint8_t header = 0x1C, std::uint8_t stratum = 2,
                                     std::size_t length = 48) {
  std::vector<std::uint8_t> bytes(48, 0);
  bytes[0] = header;
  bytes[1] = stratum;
  for (int i = 0; i < 4; ++i) {
    // Network byte order, highest byte first: 3'786'825'600 is 0xE1B65F80 and is stored as E1 B6
    // 5F 80.
    bytes[40 + i] = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
    bytes[44 + i] = static_cast<std::uint8_t>(fraction >> (24 - 8 * i));
  }
  // Cut only after all fields are written, so the writes above stay in range whatever `length` is.
  bytes.resize(length);
  return bytes;
}

// The 32-bit seconds field of an NTP timestamp for `ticks` (whole seconds, modulo 2^32).
std::uint32_t SecondsField(std::int64_t ticks) {
  return static_cast<std::uint32_t>((ticks - NetworkTimeUtility::NTP_EPOCH_TICKS) /
                                    NetworkTimeUtility::TICKS_PER_SECOND);
}

TEST(NetworkTimeUtilityTest, ReadsTransmitTimePlusHalfTheWait) {
  using namespace std::chrono;
  const std::int64_t y2020 = TicksOf(sys_days(2020y / January / 1));
  ASSERT_EQ(y2020, 637'134'336'000'000'000);
  ASSERT_EQ(TicksOf(sys_days(1900y / January / 1)), NetworkTimeUtility::NTP_EPOCH_TICKS);
  const std::int64_t eraOne = TicksOf(sys_days(2036y / February / 7) + 6h + 28min + 16s);
  const std::int64_t y2090 = TicksOf(sys_days(2090y / January / 1));
  const std::int64_t y1950 = TicksOf(sys_days(1950y / January / 1));

  struct Case {
    const char* name;
    std::uint32_t seconds, fraction;
    std::int64_t elapsed;
    std::int64_t pivot;  // the era is the one nearest this time
    std::int64_t expected;
  };
  const Case cases[] = {
      {"2020 after a 20 ms wait", 3'786'825'600u, 0, 200'000, y2020, y2020 + 100'000},
      {"half-second fraction", 3'786'825'600u, 1u << 31, 0, y2020, y2020 + 5'000'000},
      // floor(0xFFFFFFFF * 10^7 / 2^32) = 9 999 999: the upper half of a 64-bit product.
      {"largest fraction", 3'786'825'600u, 0xFFFFFFFFu, 0, y2020, y2020 + 9'999'999},
      {"smallest fraction step rounds down to 0", 3'786'825'600u, 1, 0, y2020, y2020},
      {"odd wait halves toward zero", 3'786'825'600u, 0, 3, y2020, y2020 + 1},
      {"seconds above 2^31 read unsigned", 0x80000000u, 0, 0, y2020,
       TicksOf(sys_days(1968y / January / 20) + 3h + 14min + 8s)},
      {"last second of era 0", 0xFFFFFFFFu, 0, 0, y2020,
       TicksOf(sys_days(2036y / February / 7) + 6h + 28min + 15s)},
      // Near 2020 the first seconds of era 1 (2036) are nearer than those of era 0 (1900).
      {"top bit clear near 2020 is era 1", 0, 1u << 31, 0, y2020, eraOne + 5'000'000},
      {"one second near 2020 reads 2036", 1, 0, 0, y2020, eraOne + 10'000'000},
      {"one second near 1950 reads 1900", 1, 0, 0, y1950,
       NetworkTimeUtility::NTP_EPOCH_TICKS + 10'000'000},
      {"2100 near 2090 is in era 1", SecondsField(TicksOf(sys_days(2100y / January / 1))), 0, 0,
       y2090, TicksOf(sys_days(2100y / January / 1))},
      {"0x7FFFFFFF near 2090 is 2104", 0x7FFFFFFFu, 0, 0, y2090,
       TicksOf(sys_days(2104y / February / 26) + 9h + 42min + 23s)},
      // Near 2027 (68 years either side) the same field is 1968, not 2104.
      {"0x7FFFFFFF near 2027 is 1968", 0x7FFFFFFFu, 0, 0, TicksOf(sys_days(2027y / January / 5)),
       TicksOf(sys_days(1968y / January / 20) + 3h + 14min + 7s)},
  };
  for (const Case& c : cases) {
    const auto bytes = ReplyBytes(c.seconds, c.fraction);
    EXPECT_EQ(NetworkTimeUtility::ReadTransmitTime(bytes, c.elapsed, c.pivot),
              std::optional(c.expected))
        << c.name;
  }
  // Versions 3 and 4, server and broadcast modes, leap indicators 0 to 2 are all real replies.
  for (const std::uint8_t header : {0x1C, 0x24, 0x1D, 0x25, 0x5C, 0x9C, 0xA4}) {
    EXPECT_EQ(NetworkTimeUtility::ReadTransmitTime(ReplyBytes(3'786'825'600u, 0, header), 0, y2020),
              std::optional(y2020))
        << int{header};
  }
  EXPECT_TRUE(
      NetworkTimeUtility::ReadTransmitTime(ReplyBytes(3'786'825'600u, 0, 0x1C, 15), 0, y2020));
}

TEST(NetworkTimeUtilityTest, RepliesThatCarryNoServerTimeGiveNoValue) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  auto withOriginate = [](std::vector<std::uint8_t> bytes) {
    bytes[31] = 1;
    return bytes;
  };
  const Case rejected[] = {
      {"kiss-o'-death, stratum 0", ReplyBytes(3'786'825'600u, 0, 0x1C, 0)},
      {"client mode echoed back", ReplyBytes(3'786'825'600u, 0, 0x1B)},
      {"symmetric active mode", ReplyBytes(3'786'825'600u, 0, 0x19)},
      {"mode 0", ReplyBytes(3'786'825'600u, 0, 0x18)},
      {"zero transmit timestamp", ReplyBytes(0, 0)},
      {"all-ones transmit timestamp", ReplyBytes(0xFFFFFFFFu, 0xFFFFFFFFu)},
      {"47 bytes", ReplyBytes(3'786'825'600u, 0, 0x1C, 2, 47)},
      {"empty", {}},
      {"leap 3 with stratum 16: unsynchronised", ReplyBytes(3'786'825'600u, 0, 0xDC, 16)},
      {"leap 3 alone", ReplyBytes(3'786'825'600u, 0, 0xDC, 2)},
      {"stratum 16", ReplyBytes(3'786'825'600u, 0, 0x1C, 16)},
      {"stratum 255", ReplyBytes(3'786'825'600u, 0, 0x1C, 255)},
      {"version 0", ReplyBytes(3'786'825'600u, 0, 0x04)},
      {"version 2", ReplyBytes(3'786'825'600u, 0, 0x14)},
      {"version 5", ReplyBytes(3'786'825'600u, 0, 0x2C)},
      {"version 7", ReplyBytes(3'786'825'600u, 0, 0x3C)},
      {"answers another request", withOriginate(ReplyBytes(3'786'825'600u, 0))},
  };
  const std::int64_t y2020 = 637'134'336'000'000'000;
  for (const Case& c : rejected) {
    EXPECT_EQ(NetworkTimeUtility::ReadTransmitTime(c.bytes, 0, y2020), std::nullopt) << c.name;
  }
}

TEST(NetworkTimeUtilityTest, TimesOutsideTheBuildDayAndTwentyYearsAfterAreRefused) {
  using namespace std::chrono;
  const std::int64_t build = NetworkTimeUtility::BuildDayTicks();
  // This test was compiled with the code under test, so "today" is on or after the build day.
  const std::int64_t today = TicksOf(floor<days>(system_clock::now()));
  EXPECT_LE(build, today);
  EXPECT_GT(build, TicksOf(sys_days(2026y / January / 1)));
  EXPECT_EQ(NetworkTimeUtility::PlausibleWindow().first, build);

  // A program built on 2027-01-05 (the day the far-future replies were seen) takes times up to
  // the end of 2047-01-05, and reads every field in the era nearest its build.
  const std::int64_t builtOn = TicksOf(sys_days(2027y / January / 5));
  const NetworkTimeUtility::Window window = NetworkTimeUtility::PlausibleWindow(builtOn);
  EXPECT_EQ(window.first, builtOn);
  EXPECT_EQ(window.last, TicksOf(sys_days(2047y / January / 6)) - 1);
  // A build on 29 February ends its window on 29 February, or 28 February in 2100.
  EXPECT_EQ(NetworkTimeUtility::PlausibleWindow(TicksOf(sys_days(2028y / February / 29))).last,
            TicksOf(sys_days(2048y / March / 1)) - 1);
  EXPECT_EQ(NetworkTimeUtility::PlausibleWindow(TicksOf(sys_days(2080y / February / 29))).last,
            TicksOf(sys_days(2100y / February / 28) + 24h) - 1);

  const auto at = [](sys_seconds instant) { return SecondsField(TicksOf(instant)); };
  struct Case {
    const char* name;
    std::uint32_t seconds;
    std::int64_t elapsed;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"2020, before the build", 3'786'825'600u, 0, std::nullopt},
      {"1968", 0x80000000u, 0, std::nullopt},
      {"the day before the build", at(sys_days(2027y / January / 4)), 0, std::nullopt},
      {"the build day", at(sys_days(2027y / January / 5)), 0, builtOn},
      // The bound is inclusive; a wait that carries the time over it counts.
      {"a tick before the build day", at(sys_days(2027y / January / 5) - 1s), 20'000'000, builtOn},
      {"2030", at(sys_days(2030y / June / 1)), 0, TicksOf(sys_days(2030y / June / 1))},
      {"after the era wrap of 2036", at(sys_days(2036y / March / 1)), 0,
       TicksOf(sys_days(2036y / March / 1))},
      {"the last second taken", at(sys_days(2047y / January / 6) - 1s), 0,
       TicksOf(sys_days(2047y / January / 6) - 1s)},
      {"the first second after", at(sys_days(2047y / January / 6)), 0, std::nullopt},
      {"2099", at(sys_days(2099y / July / 1)), 0, std::nullopt},
      {"0x7FFFFFFF (2104 in era 1, 1968 in era 0)", 0x7FFFFFFFu, 0, std::nullopt},
      {"2104-02-26", at(sys_days(2104y / February / 26)), 0, std::nullopt},
      {"one second (2036-02-07 or 1900)", 1, 0,
       TicksOf(sys_days(2036y / February / 7) + 6h + 28min + 17s)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetworkTimeUtility::ReadReply(ReplyBytes(c.seconds, 0), c.elapsed, builtOn),
              c.expected)
        << c.name;
  }
  // The build this test belongs to takes the served time.
  EXPECT_EQ(NetworkTimeUtility::ReadReply(ReplyBytes(testing::ServedSeconds(), 0), 0),
            testing::ServedTicks());
}

TEST(NetworkTimeUtilityTest, RandomDatagramsAreAlmostNeverTimes) {
  // 48 random bytes used to read as some date in 2016 or 2024; now every header field, the
  // originate timestamp and the build day must agree.
  std::mt19937 random(17);
  int accepted = 0;
  // The seed is fixed and the generator's sequence is defined by the C++ standard, so each run
  // sees the same 20'000 datagrams and the exact count below is repeatable.
  for (int i = 0; i < 20'000; ++i) {
    std::vector<std::uint8_t> bytes(48);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    if (NetworkTimeUtility::ReadReply(bytes, 0)) ++accepted;
  }
  EXPECT_EQ(accepted, 0);
}

TEST(NetworkTimeUtilityTest, ElapsedTicksTruncateAndDoNotOverflow) {
  // The arguments are a counter difference and the counter's frequency: 20'000'000 counts at 10^9
  // per second are 0.02 s, or 200'000 ticks. Results round down, so 99 ns, just short of one tick,
  // gives 0.
  EXPECT_EQ(NetworkTimeUtility::ElapsedTicks(20'000'000, 1'000'000'000), 200'000);  // 20 ms
  EXPECT_EQ(NetworkTimeUtility::ElapsedTicks(1, 3), 3'333'333);
  EXPECT_EQ(NetworkTimeUtility::ElapsedTicks(99, 1'000'000'000), 0);
  // A day at 1 GHz: delta * 10^7 alone would overflow 64 bits.
  EXPECT_EQ(NetworkTimeUtility::ElapsedTicks(86'400'000'000'000, 1'000'000'000),
            86'400 * NetworkTimeUtility::TICKS_PER_SECOND);
}

TEST(NetworkTimeUtilityTest, ANonPositiveFrequencyStopsWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const std::int64_t frequency : {std::int64_t{0}, std::int64_t{-1}}) {
    EXPECT_DEATH((void)NetworkTimeUtility::ElapsedTicks(3, frequency),
                 "assertion failed: .*\\(timestamp frequency must be positive\\)")
        << frequency;
  }
}

// Each test owns a fresh server, and its port is read from the server for every request, so no
// fixed port has to be free.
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
  const std::int64_t transmit = testing::ServedTicks();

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
  Reply unsynchronised;
  unsynchronised.header = 0xDC;
  unsynchronised.stratum = 16;
  // Well formed in every other respect, so this case shows that the build-day bound also applies
  // to real exchanges.
  Reply beforeBuild;
  beforeBuild.seconds = 3'786'825'600u;  // 2020
  const Case cases[] = {{"silent", silent},
                        {"20-byte reply", shortReply},
                        {"all 0xFF", garbage},
                        {"text", text},
                        {"kiss-o'-death", kissOfDeath},
                        {"unsynchronised", unsynchronised},
                        {"2020, before the build", beforeBuild}};
  for (const Case& c : cases) {
    server_.SetReply(c.reply);
    // The time-out is kept short because a refused datagram does not end the wait.
    EXPECT_EQ(Ask(0.2f), std::nullopt) << c.name;
  }
  // Time-outs that truncate to 0 ms or make no sense must still time out, not wait for ever.
  server_.SetReply(silent);
  // 0.0004 s is 0.4 ms and truncates to 0, which a socket would take as no time-out at all. NaN
  // needs its own case because it compares false with everything, so a plain range check can let
  // it through.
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
  // An empty name is still an argument that was given, so it yields no value, unlike `nullopt`,
  // which throws.
  EXPECT_EQ(NetworkTimeUtility::RequestNetworkTime(std::string(), 123, 30), std::nullopt);
}

TEST(NetworkTimeUtilityTest, MissingServerIsAnArgumentError) {
  try {
    (void)NetworkTimeUtility::RequestNetworkTime(std::nullopt, 123, 5);
    // Reached only if the call returns normally.
    FAIL() << "no error";
  } catch (const platform::ArgumentNoneError& error) {
    EXPECT_EQ(error.ParamName(), "ntpServer");
  }
  // The call itself stands outside the `EXPECT_THROW`: the asynchronous form must return a future
  // and deliver the error from `get`.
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
  EXPECT_GE(*ticks, testing::ServedTicks());
}

TEST_F(NetworkExchangeTest, StrayDatagramsAheadOfTheReplyAreSkipped) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> fromServer, fromOtherPort;
  };
  const std::vector<std::uint8_t> y2020 = ReplyBytes(3'786'825'600u, 0);
  const std::vector<std::uint8_t> forged = ReplyBytes(testing::ServedSeconds() + 5, 0);
  const Case cases[] = {
      {"garbage from the server's port", {'x', 'y'}, {}},
      {"a time before the build from the server's port", y2020, {}},
      {"a well-formed reply from another port", {}, forged},
      {"both", std::vector<std::uint8_t>(48, 0xFF), forged},
  };
  for (const Case& c : cases) {
    Reply reply;
    reply.strayFromServer = c.fromServer;
    reply.strayFromOtherPort = c.fromOtherPort;
    reply.delay = milliseconds(20);
    server_.SetReply(reply);
    // Time-outs and bounds leave room for a machine loaded by a parallel build.
    const auto ticks = Ask(5.0f);
    ASSERT_TRUE(ticks.has_value()) << c.name;
    EXPECT_GE(*ticks - testing::ServedTicks(), 100'000) << c.name;
    EXPECT_LT(*ticks - testing::ServedTicks(), 50'000'000) << c.name;
  }
  // Strays alone never end the wait early with a value, nor stretch it past the time-out.
  Reply onlyStray;
  onlyStray.strayFromServer = {'x'};
  onlyStray.raw = y2020;
  server_.SetReply(onlyStray);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Ask(0.3f), std::nullopt);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, milliseconds(290));
  EXPECT_LT(waited, milliseconds(5000));
}

}  // namespace
}  // namespace velmora
