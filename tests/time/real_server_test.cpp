// The client against a real NTP server (Debian's chronyd on loopback) and the velmora-time
// command end to end.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/time/support/chrony_peer.h"
#include "tests/time/support/ntp_test_server.h"
#include "time/network_time_utility.h"

namespace velmora {
namespace {

// Now in 100 ns ticks since 1 January of year 1, the scale that RequestNetworkTime answers in, so
// the two can be subtracted directly.
std::int64_t SystemNowTicks() {
  using namespace std::chrono;
  using Ticks = duration<std::int64_t, std::ratio<1, 10'000'000>>;
  const sys_days origin = year(1) / January / 1;
  // Cast before subtracting: two thousand years in nanoseconds overflow 64 bits.
  return (time_point_cast<Ticks>(system_clock::now()) - origin).count();
}

constexpr std::int64_t kOneSecond = NetworkTimeUtility::TICKS_PER_SECOND;

// One chronyd serves the whole suite, because starting it can take seconds. When it cannot start,
// the reason is kept in whyNot_ and each test is skipped, not failed.
class ChronyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = testing::ChronyPeer::Start();
    if (started)
      peer_ = std::move(started).value();
    else
      whyNot_ = started.error();
  }
  // Destroying the peer stops the daemon and removes its folder as soon as the suite ends, not at
  // program exit.
  static void TearDownTestSuite() { peer_.reset(); }
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests may use peer_ without
    // checking it.
    if (!peer_) GTEST_SKIP() << "chronyd cannot serve on loopback here: " << whyNot_;
  }
  static std::unique_ptr<testing::ChronyPeer> peer_;
  static std::string whyNot_;
};
std::unique_ptr<testing::ChronyPeer> ChronyTest::peer_;
std::string ChronyTest::whyNot_;

TEST_F(ChronyTest, ClientAgreesWithTheSystemClock) {
  const auto ticks = NetworkTimeUtility::RequestNetworkTime("127.0.0.1", peer_->port(), 2.0f);
  ASSERT_TRUE(ticks.has_value());
  // The subtraction is done in integers. Tick counts near 6 x 10^17 are beyond the 2^53 up to
  // which a double holds every integer, but their small difference converts exactly.
  EXPECT_NEAR(static_cast<double>(*ticks - SystemNowTicks()), 0.0, kOneSecond);
}

#ifdef VELMORA_TIME_TOOL

// The status stays -1 when the command could not be started or did not exit normally, which keeps
// it apart from the tool's own codes 0, 1 and 2.
struct ToolRun {
  int status = -1;
  std::string output;
};

// Standard output only, or with `errors` the error output too, in one stream.
ToolRun RunTool(const std::string& arguments, bool errors = false) {
  ToolRun run;
  // The shell splits the arguments at spaces, so an empty string runs the tool with no arguments
  // at all.
  const std::string command =
      std::string(VELMORA_TIME_TOOL) + " " + arguments + (errors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) run.output += buffer;
  const int status = ::pclose(pipe);
  // pclose returns a wait status, not the exit code. After death by a signal there is no exit code
  // to extract.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Reads "YYYY-MM-DDTHH:MM:SS.fffffffZ\n" into ticks; no value for anything else.
std::optional<std::int64_t> ParseIso8601(const std::string& text) {
  int y, mo, d, h, mi, s;
  long long fraction;
  char zone = 0;
  int consumed = 0;
  // %n does not count as a conversion, so a full match returns 8. The full form is 29 characters:
  // 10 for the date, T, 8 for the time, the dot, 7 digits, Z and the newline.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%7lld%c\n%n", &y, &mo, &d, &h, &mi, &s,
                  &fraction, &zone, &consumed) != 8 ||
      zone != 'Z' || text.size() != 29) {
    return std::nullopt;
  }
  using namespace std::chrono;
  const sys_days day = year(y) / month(static_cast<unsigned>(mo)) / static_cast<unsigned>(d);
  const sys_days origin = year(1) / January / 1;
  // Seven fraction digits are already ticks of 100 ns, so they are added unscaled: .5000000 adds
  // 5,000,000.
  return (day - origin).count() * 86'400 * kOneSecond + ((h * 60 + mi) * 60 + s) * kOneSecond +
         fraction;
}

TEST_F(ChronyTest, CommandPrintsTheServersTimeAsIsoUtc) {
  const ToolRun run = RunTool("--port " + std::to_string(peer_->port()) + " --timeout 2 127.0.0.1");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto ticks = ParseIso8601(run.output);
  ASSERT_TRUE(ticks.has_value()) << run.output;
  // Twice the bound of the direct client test, because the tool's printing and exit also pass
  // before the clock is read here.
  EXPECT_NEAR(static_cast<double>(*ticks - SystemNowTicks()), 0.0, 2 * kOneSecond);
}

TEST(VelmoraTimeCommandTest, PrintsAScriptedTimeOrNoValue) {
  testing::NtpTestServer server;
  testing::NtpTestServer::Reply reply;
  reply.fraction = 1u << 31;  // + 0.5 s
  server.SetReply(reply);
  const std::string at = "--port " + std::to_string(server.port()) + " ";

  ToolRun run = RunTool(at + "--timeout 2 localhost");
  EXPECT_EQ(run.status, 0);
  // The served time and half a second, and the last digits carry half the loopback wait.
  const auto printed = ParseIso8601(run.output);
  ASSERT_TRUE(printed.has_value()) << run.output;
  // The lower bound is the served fraction alone. The upper one leaves another half second for the
  // correction, so a round trip of up to about one second still passes.
  EXPECT_GE(*printed - testing::ServedTicks(), kOneSecond / 2) << run.output;
  EXPECT_LT(*printed - testing::ServedTicks(), kOneSecond) << run.output;

  // A time far beyond the build is no answer (0x7FFFFFFF once printed as 2104-02-26).
  reply.seconds = 0x7FFFFFFFu;
  server.SetReply(reply);
  // An implausible reply does not end the wait, so the short time-out keeps this run quick.
  run = RunTool(at + "--timeout 0.2 127.0.0.1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "no value\n");
  // The run above showed that standard output holds only "no value". This one merges the error
  // output to find the explanation; its .5 is the fraction still set in reply.
  run = RunTool(at + "--timeout 0.2 127.0.0.1", true);
  EXPECT_NE(
      run.output.find("[NetworkTime]: The time server 127.0.0.1 answered 1968-01-20T03:14:07.5"),
      std::string::npos)
      << run.output;

  reply.silent = true;
  server.SetReply(reply);
  run = RunTool(at + "--timeout 0.2 127.0.0.1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "no value\n");

  // No time-out is given here: nobody listens on the port, and the refusal ends the wait.
  run = RunTool("--port " + std::to_string(testing::UnusedLoopbackPort()) + " 127.0.0.1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "no value\n");
}

TEST(VelmoraTimeCommandTest, RejectsBadArguments) {
  for (const char* arguments :
       {"", "--port", "--port 0 127.0.0.1", "--port 70000 127.0.0.1", "--port 12x 127.0.0.1",
        "--timeout 0 127.0.0.1", "--timeout -1 127.0.0.1", "--timeout nan 127.0.0.1",
        "--bogus 127.0.0.1", "127.0.0.1 127.0.0.2"}) {
    // Exit code 2 marks a usage error, apart from 1 for no value, and standard output stays empty
    // so that a caller cannot take a message for a time.
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 2) << "'" << arguments << "'";
    EXPECT_EQ(run.output, "") << "'" << arguments << "'";
  }
}

#endif  // VELMORA_TIME_TOOL

}  // namespace
}  // namespace velmora
