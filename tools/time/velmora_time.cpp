// velmora-time [--port P] [--timeout S] HOST
// Asks one NTP server once, with the same client exchange as the game's clock, and prints the
// answer as ISO 8601 UTC with seven fraction digits ("2026-01-02T03:04:05.1234567Z"), or
// "no value" with exit status 1; that includes a server time outside the window the client takes
// (from the build day to twenty years after), which also writes an error line to stderr. Wrong
// arguments print the usage with exit status 2.

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "time/network_time_utility.h"

namespace {

constexpr const char* kUsage = "usage: velmora-time [--port P] [--timeout S] HOST\n";

std::string FormatIso8601Utc(std::int64_t ticks) {
  using namespace std::chrono;
  using Ticks = duration<std::int64_t, std::ratio<1, 10'000'000>>;
  const sys_days origin = year(1) / January / 1;
  const time_point<system_clock, Ticks> instant = origin + Ticks(ticks);
  const sys_days day = floor<days>(instant);
  const year_month_day date(day);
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

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::optional<float> ParseTimeout(const std::string& text) {
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = 123;
  float timeout = 5.0f;
  std::optional<std::string> host;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--port" || arg == "--timeout") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--port") {
        const auto parsed = ParsePort(value);
        if (!parsed) {
          std::fprintf(stderr, "velmora-time: bad port '%s'\n%s", value.c_str(), kUsage);
          return 2;
        }
        port = *parsed;
      } else {
        const auto parsed = ParseTimeout(value);
        if (!parsed) {
          std::fprintf(stderr, "velmora-time: bad time-out '%s'\n%s", value.c_str(), kUsage);
          return 2;
        }
        timeout = *parsed;
      }
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!arg.empty() && arg[0] != '-' && !host) {
      host = std::string(arg);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!host) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  const std::optional<std::int64_t> ticks =
      velmora::NetworkTimeUtility::RequestNetworkTime(host, port, timeout);
  if (!ticks) {
    std::puts("no value");
    return 1;
  }
  std::puts(FormatIso8601Utc(*ticks).c_str());
  return 0;
}
