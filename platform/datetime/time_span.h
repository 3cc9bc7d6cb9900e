// TimeSpan: a signed duration in ticks of 100 ns (10 000 000 per second), as .NET's TimeSpan.
//
// A plain value type (one int64, trivially copyable). Components truncate toward zero and carry
// the sign: -1.5 days has Days() -1 and Hours() -12. Totals are doubles.
// Construction from doubles rounds to the nearest tick and throws OverflowError beyond
// MinValue/MaxValue ("TimeSpan overflowed because the duration is too long.") and ArgumentError
// for NaN. Arithmetic that leaves the int64 range throws OverflowError.
// Text (ToString): "c" (default, also "t" and "T") "[-][d.]hh:mm:ss[.fffffff]", for example
// "1.02:03:04.5000000"; "g" "[-][d:]h:mm:ss[.FFFFFFF]" and "G" "[-]d:hh:mm:ss.fffffff" with the
// culture's decimal separator. Custom formats (two characters or more, or "%" and one): d..dddddddd
// days (at least that many digits), h hh hours, m mm minutes, s ss seconds, f..fffffff fraction,
// F..FFFFFFF fraction without trailing zeros, 'quoted' "quoted" literals and \c escapes; custom
// formats show no sign. Anything else (an unescaped ':' or '.', "hhh", an unknown single
// letter) throws FormatError.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format/culture.h"

namespace velmora::platform {

class TimeSpan {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerMinute = 600'000'000;
  static constexpr std::int64_t TicksPerHour = 36'000'000'000;
  static constexpr std::int64_t TicksPerDay = 864'000'000'000;

  constexpr TimeSpan() noexcept = default;
  constexpr explicit TimeSpan(std::int64_t ticks) noexcept : ticks_(ticks) {}
  // Throws ArgumentOutOfRangeError when the total does not fit.
  TimeSpan(int hours, int minutes, int seconds);
  TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

  static constexpr TimeSpan Zero() noexcept { return TimeSpan(0); }
  static constexpr TimeSpan MinValue() noexcept { return TimeSpan(INT64_MIN); }
  static constexpr TimeSpan MaxValue() noexcept { return TimeSpan(INT64_MAX); }

  static constexpr TimeSpan FromTicks(std::int64_t ticks) noexcept { return TimeSpan(ticks); }
  static TimeSpan FromDays(double days);
  static TimeSpan FromHours(double hours);
  static TimeSpan FromMinutes(double minutes);
  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMilliseconds(double milliseconds);

  constexpr std::int64_t Ticks() const noexcept { return ticks_; }
  constexpr int Days() const noexcept { return static_cast<int>(ticks_ / TicksPerDay); }
  constexpr int Hours() const noexcept { return static_cast<int>(ticks_ / TicksPerHour % 24); }
  constexpr int Minutes() const noexcept { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
  constexpr int Seconds() const noexcept { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
  constexpr int Milliseconds() const noexcept {
    return static_cast<int>(ticks_ / TicksPerMillisecond % 1000);
  }

  double TotalDays() const noexcept { return static_cast<double>(ticks_) / TicksPerDay; }
  double TotalHours() const noexcept { return static_cast<double>(ticks_) / TicksPerHour; }
  double TotalMinutes() const noexcept { return static_cast<double>(ticks_) / TicksPerMinute; }
  double TotalSeconds() const noexcept { return static_cast<double>(ticks_) / TicksPerSecond; }
  double TotalMilliseconds() const noexcept {
    return static_cast<double>(ticks_) / TicksPerMillisecond;
  }

  // Absolute value; throws OverflowError for MinValue.
  TimeSpan Duration() const;
  // Throws OverflowError for MinValue.
  TimeSpan Negate() const;

  TimeSpan operator-() const { return Negate(); }
  TimeSpan operator+(TimeSpan other) const;  // throws OverflowError
  TimeSpan operator-(TimeSpan other) const;  // throws OverflowError
  TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
  TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }

  constexpr auto operator<=>(const TimeSpan&) const noexcept = default;

  // See the top of this file. An empty format means "c".
  std::string ToString(std::string_view format, const Culture& culture) const;
  std::string ToString() const;  // "c"

 private:
  std::int64_t ticks_ = 0;
};

}  // namespace velmora::platform
