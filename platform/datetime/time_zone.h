// The local time zone of the device, as used by DateTime::ToLocalTime / ToUniversalTime.
//
// Reads the system time zone through the C library, so TZ is respected (an Olson name such as
// "Europe/Berlin" or a POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3"). Offsets are in ticks.
// Thread-safe for reading; ScopedTimeZone changes process state (the TZ variable) and is for
// tests only, with no other thread converting local times meanwhile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform {

namespace local_time_zone {

// Offset of local time from UTC at the UTC instant `utcTicks` (ticks since 0001-01-01), e.g.
// +36 000 000 000 for UTC+1. Whether daylight saving time is in effect goes to *isDst if given.
std::int64_t UtcOffsetAtUtc(std::int64_t utcTicks, bool* isDst = nullptr);

// Offset to subtract from the local wall-clock time `localTicks` to get UTC. An ambiguous
// local time (clocks set back) is read as standard time, or as daylight time with
// `daylight`; a skipped one (clocks set forward) uses the standard offset, as .NET does.
std::int64_t UtcOffsetAtLocal(std::int64_t localTicks, bool daylight = false);

}  // namespace local_time_zone

// Sets TZ (and re-reads it) until destroyed, then restores the previous value.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(std::string_view tz);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace velmora::platform
