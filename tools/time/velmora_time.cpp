// velmora-time [--port P] [--timeout S] HOST
// Asks one NTP server once, with the same client exchange as the game's clock, and prints the
// answer as ISO 8601 UTC with seven fraction digits ("2026-01-02T03:04:05.1234567Z"), or
// "no value" with exit status 1; that includes a server time outside the window the client takes
// (from the build day to twenty years after), which also writes an error line to stderr. Wrong
// arguments print the usage with exit status 2.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/args/argument_parser.h"

#include "time/network_time_utility.h"

namespace {

constexpr const char* kUsage = "usage: velmora-time [--port P] [--timeout S] HOST\n";

// Ticks are 100 ns units counted from the start of year 1: 864000000000 of them make one day and
// give "0001-01-02T00:00:00.0000000Z".
std::string FormatIso8601Utc(std::int64_t ticks) {
  using namespace std::chrono;
  using Ticks = duration<std::int64_t, std::ratio<1, 10'000'000>>;
  const sys_days origin = year(1) / January / 1;
  const time_point<system_clock, Ticks> instant = origin + Ticks(ticks);
  // Instants before 1970 are negative here, and floor rounds them down to the start of their day.
  // Rounding toward zero would leave a negative time of day.
  const sys_days day = floor<days>(instant);
  const year_month_day date(day);
  // With this tick length the subseconds are 0 to 9999999, so the format pads them to seven
  // digits: 42 prints as 0000042.
  const hh_mm_ss<Ticks> clock(instant - day);
  char text[40];
  std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02d:%02d:%02d.%07lldZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()),
                static_cast<long long>(clock.subseconds().count()));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = 123;
  float timeout = 5.0f;
  std::vector<std::string> words;
  velmora::platform::ArgumentParser parser;
  parser.Number("--port", port, {.min = 1})
      .Number("--timeout", timeout, {.min = 0, .max = 3600, .aboveMin = true})
      .Words(words);
  const velmora::platform::Result<bool> help = parser.Parse(argc, argv);
  if (help && help.value()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!help || words.size() != 1) {
    const std::string why = !help ? help.error() : words.empty() ? "no HOST given"
                                                                  : "one HOST only, got '" + words[1] + "'";
    std::fprintf(stderr, "velmora-time: %s\n%s", why.c_str(), kUsage);
    return 2;
  }
  const std::optional<std::string> host = words[0];

  const std::optional<std::int64_t> ticks =
      velmora::NetworkTimeUtility::RequestNetworkTime(host, port, timeout);
  if (!ticks) {
    std::puts("no value");
    return 1;
  }
  std::puts(FormatIso8601Utc(*ticks).c_str());
  return 0;
}
