// DateTime: an instant or wall-clock time in ticks of 100 ns since 0001-01-01 00:00, with a kind,
// as .NET's DateTime. Range 0001-01-01 00:00:00 to 9999-12-31 23:59:59.9999999 (Gregorian).
//
// A plain value type (int64 ticks and a kind). Comparison and subtraction look at the ticks only,
// not at the kind, as .NET does. Arithmetic outside the range throws ArgumentOutOfRangeError;
// constructors with invalid components throw ArgumentOutOfRangeError.
//
// Kinds and conversion (through the system time zone, time_zone.h):
//   ToUniversalTime(): Utc unchanged; Local and Unspecified are read as local time.
//   ToLocalTime():     Local unchanged; Utc and Unspecified are read as UTC.
// Results are clamped to MinValue/MaxValue rather than failing. A local time is read with the
// standard offset where the clocks go back and its wall time occurs twice, except a local time
// that ToLocalTime made of an instant in the first, daylight-time occurrence: that one keeps its
// daylight offset (in ToUniversalTime, "z", "K" and "o"), as .NET's DateTime does. Arithmetic,
// Date() and SpecifyKind give a plain wall time again.
//
// Text (ToString(format, culture)); an empty format means "G".
//   Standard: "d" short date, "D" long date, "f" "F" full date with short/long time, "g" "G"
//   general with short/long time, "M"/"m" month and day, "Y"/"y" year and month, "t" "T" short/long
//   time, "o"/"O" round trip "2024-02-29T13:45:30.1234567" + "Z" (Utc) / "+01:00" (Local) / ""
//   (Unspecified), "s" sortable "2024-02-29T13:45:30", "u" "2024-02-29 13:45:30Z" (no
//   conversion), "U" universal full (converted to UTC), "R"/"r" RFC 1123 "Thu, 29 Feb 2024
//   13:45:30 GMT" (no conversion).
//   Custom: d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy yyyyy, h hh (12 h), H HH, m mm, s ss,
//   f..fffffff (fraction digits), F..FFFFFFF (the same without trailing zeros; a '.' right before
//   an all-zero F run is dropped), t tt (AM/PM), K (kind as in "o"), z zz zzz (local offset,
//   zero for Utc), ':' and '/' (culture separators), 'quoted' "quoted" literals, \c escape, %c for
//   a single custom specifier. Other characters are copied. A bad pattern (e.g. more than seven
//   f) throws FormatError.
//
// Threads: every member may be called from any thread. Local conversions read the process time
// zone; ScopedTimeZone and ScopedClockOverride are for tests only.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetime/time_span.h"
#include "platform/format/culture.h"

namespace velmora::platform {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

// ISO 8601 as JSON writers put date-times: seconds always, then up to seven fraction digits with
// trailing zeros (and an empty fraction's point) dropped, then the kind ("Z", "+01:00" or
// nothing): "2024-02-29T13:45:30.123Z", "2024-02-29T00:00:00Z". ParseIso8601 reads it back.
inline constexpr std::string_view kIsoDateTimeFormat = "yyyy'-'MM'-'dd'T'HH':'mm':'ss.FFFFFFFK";

enum class DayOfWeek : std::uint8_t {
  Sunday = 0,
  Monday,
  Tuesday,
  Wednesday,
  Thursday,
  Friday,
  Saturday
};

class DateTime {
 public:
  static constexpr std::int64_t MaxTicks =
      3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
  static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

  // 0001-01-01 00:00, Unspecified.
  constexpr DateTime() noexcept = default;
  // Throws ArgumentOutOfRangeError("ticks") outside [0, MaxTicks].
  explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second,
           DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
           DateTimeKind kind = DateTimeKind::Unspecified);

  static constexpr DateTime MinValue() noexcept { return DateTime(); }
  static DateTime MaxValue() noexcept;   // Unspecified
  static DateTime UnixEpoch() noexcept;  // 1970-01-01 00:00, Utc

  // The device clock (CLOCK_REALTIME), or the ScopedClockOverride in force.
  static DateTime UtcNow();
  static DateTime Now();  // UtcNow().ToLocalTime()

  static bool IsLeapYear(int year);             // asserts 1 <= year <= 9999
  static int DaysInMonth(int year, int month);  // asserts valid year and month

  constexpr std::int64_t Ticks() const noexcept { return ticks_; }
  constexpr DateTimeKind Kind() const noexcept { return kind_; }
  int Year() const noexcept;
  int Month() const noexcept;
  int Day() const noexcept;
  int Hour() const noexcept { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
  int Minute() const noexcept { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
  int Second() const noexcept { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
  int Millisecond() const noexcept {
    return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000);
  }
  DayOfWeek GetDayOfWeek() const noexcept;
  int DayOfYear() const noexcept;  // 1..366
  DateTime Date() const noexcept;  // midnight of the same day, same kind
  TimeSpan TimeOfDay() const noexcept;
  // Year, month and day in one pass.
  void GetDate(int& year, int& month, int& day) const noexcept;

  // Same ticks, other kind.
  static DateTime SpecifyKind(DateTime value, DateTimeKind kind) noexcept;

  // All throw ArgumentOutOfRangeError("value") when the result leaves the range ("The added or
  // subtracted value results in an un-representable DateTime."). Double amounts are rounded to
  // the nearest tick; AddMonths/AddYears keep the time of day and clamp the day to the length of
  // the resulting month (Jan 31 + 1 month = Feb 28/29). The kind is kept.
  DateTime Add(TimeSpan span) const;
  DateTime AddTicks(std::int64_t ticks) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMinutes(double minutes) const;
  DateTime AddHours(double hours) const;
  DateTime AddDays(double days) const;
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const;
  DateTime operator+(TimeSpan span) const { return Add(span); }
  DateTime operator-(TimeSpan span) const;
  TimeSpan operator-(DateTime other) const noexcept { return TimeSpan(ticks_ - other.ticks_); }
  DateTime& operator+=(TimeSpan span) { return *this = Add(span); }
  DateTime& operator-=(TimeSpan span) { return *this = *this - span; }

  constexpr bool operator==(const DateTime& other) const noexcept { return ticks_ == other.ticks_; }
  constexpr std::strong_ordering operator<=>(const DateTime& other) const noexcept {
    return ticks_ <=> other.ticks_;
  }

  DateTime ToUniversalTime() const noexcept;
  DateTime ToLocalTime() const noexcept;
  // True for a local time made by ToLocalTime of an instant in the daylight-time half of a
  // repeated hour (01:30 EDT on the night New York's clocks go back, not 01:30 EST).
  [[nodiscard]] bool IsDaylightOfRepeatedHour() const noexcept { return daylightOfRepeatedHour_; }

  // Unix time of the instant: Local is converted to UTC first, Utc and Unspecified are taken as
  // UTC. Results are floored (toward negative infinity) to whole seconds / milliseconds.
  std::int64_t ToUnixTimeSeconds() const noexcept;
  std::int64_t ToUnixTimeMilliseconds() const noexcept;
  // Utc results; throw ArgumentOutOfRangeError outside the DateTime range.
  static DateTime FromUnixTimeSeconds(std::int64_t seconds);
  static DateTime FromUnixTimeMilliseconds(std::int64_t milliseconds);

  // See the top of this file.
  std::string ToString(std::string_view format, const Culture& culture) const;
  std::string ToString(std::string_view format) const;  // current culture
  std::string ToString() const;                         // "G", current culture

  // Reads ISO 8601 texts as written by "o", "s", "u" and JSON writers:
  // "yyyy-MM-ddTHH:mm:ss" with an optional fraction of 1-7 digits, then nothing (Unspecified),
  // "Z" (Utc) or an offset "+hh:mm", "+hhmm" or "+hh" (also with "-"; the instant is converted to
  // Local, as .NET's round-trip parsing does). A blank may stand for 'T'; a date alone is
  // midnight. Fraction digits beyond the seventh round to the nearest tick.
  // Returns nullopt for anything else or for values outside the range.
  [[nodiscard]] static std::optional<DateTime> ParseIso8601(std::string_view text);

 private:
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
  // The wall time alone cannot tell the two occurrences of a repeated hour apart.
  bool daylightOfRepeatedHour_ = false;
};

// Makes DateTime::UtcNow() return `utcNow` until destroyed (tests only; process-wide).
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(DateTime utcNow);
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  std::int64_t previous_;
  bool hadPrevious_;
};

}  // namespace velmora::platform
