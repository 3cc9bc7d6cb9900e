#include "platform/datetime/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace velmora::platform {
namespace {

constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 864'000'000'000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

namespace local_time_zone {

std::int64_t UtcOffsetAtUtc(std::int64_t utcTicks, bool* isDst) {
  const std::time_t seconds =
      static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) {
    if (isDst != nullptr) *isDst = false;
    return 0;
  }
  if (isDst != nullptr) *isDst = local.tm_isdst > 0;
  return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::int64_t UtcOffsetAtLocal(std::int64_t localTicks, bool daylight) {
  // The offsets in force a day before and a day after bracket any transition near this time;
  // an offset is a valid reading of the wall-clock time when it maps back onto itself.
  bool before_dst = false;
  bool after_dst = false;
  const std::int64_t before = UtcOffsetAtUtc(localTicks - kTicksPerDay, &before_dst);
  const std::int64_t after = UtcOffsetAtUtc(localTicks + kTicksPerDay, &after_dst);
  const bool before_valid = UtcOffsetAtUtc(localTicks - before) == before;
  const bool after_valid = UtcOffsetAtUtc(localTicks - after) == after;
  if (before_valid && after_valid) {
    if (before == after) return before;
    // Clocks set back: the time occurs twice, first in daylight time, then in standard time.
    return before_dst == daylight ? before : after;
  }
  if (before_valid) return before;
  if (after_valid) return after;
  // Clocks set forward: the time never occurs; use the standard offset.
  return before_dst ? after : before;
}

}  // namespace local_time_zone

ScopedTimeZone::ScopedTimeZone(std::string_view tz) {
  if (const char* current = std::getenv("TZ")) previous_ = std::string(current);
  setenv("TZ", std::string(tz).c_str(), 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (previous_) {
    setenv("TZ", previous_->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace velmora::platform
