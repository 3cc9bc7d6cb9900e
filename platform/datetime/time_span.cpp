/*
 * Builds durations from calendar-style components or fractional units, does checked arithmetic on
 * them and turns them into text, all on one signed 64-bit tick count. The double factories go
 * through one rounding and range check, the integer constructors through one wider sum, so an
 * unrepresentable total throws instead of wrapping. ToString splits formats by length: one letter
 * selects a fixed layout, while longer patterns are walked token by token without a sign. Both
 * work on an unsigned magnitude.
 */
#include "platform/datetime/time_span.h"

#include <cmath>
#include <limits>

#include "platform/datetime/internal/format_tokens.h"
#include "platform/errors/errors.h"

namespace velmora::platform {
namespace {

// Shared by the factories, the component constructors and the operators, though the constructors
// throw it as an ArgumentOutOfRangeError and the others as an OverflowError.
constexpr const char* kTooLong = "TimeSpan overflowed because the duration is too long.";

// Halves round away from zero: 0.00005 ms is half a tick and becomes 1 tick.
TimeSpan FromUnits(double value, std::int64_t ticks_per_unit) {
  // NaN has to be caught first, because it would compare false in both range tests below and reach
  // the integer cast, which is undefined for it. Infinities need no such test: the range check
  // rejects them.
  if (std::isnan(value)) {
    throw ArgumentError("TimeSpan does not accept floating point Not-a-Number values.");
  }
  const double ticks = std::round(value * static_cast<double>(ticks_per_unit));
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (ticks >= 9223372036854775808.0 || ticks < -9223372036854775808.0) {
    throw OverflowError(kTooLong);
  }
  return TimeSpan(static_cast<std::int64_t>(ticks));
}

// Components need not be in their usual ranges and may differ in sign: 1 hour and -30 minutes give
// 1800 seconds, or 18,000,000,000 ticks.
std::int64_t TimeToTicks(long long days, long long hours, long long minutes, long long seconds,
                         long long milliseconds) {
  // Every component fits in int64 ticks on its own; the sum is checked in 128 bits.
  const __int128 total =
      (static_cast<__int128>(days) * 86400 + hours * 3600 + minutes * 60 + seconds) *
          TimeSpan::TicksPerSecond +
      static_cast<__int128>(milliseconds) * TimeSpan::TicksPerMillisecond;
  // Must come before the narrowing cast, which would silently drop the high bits.
  if (total > std::numeric_limits<std::int64_t>::max() ||
      total < std::numeric_limits<std::int64_t>::min()) {
    throw ArgumentOutOfRangeError({}, kTooLong);
  }
  return static_cast<std::int64_t>(total);
}

using format_tokens::AppendPadded;

}  // namespace

TimeSpan::TimeSpan(int hours, int minutes, int seconds)
    : ticks_(TimeToTicks(0, hours, minutes, seconds, 0)) {}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds)
    : ticks_(TimeToTicks(days, hours, minutes, seconds, milliseconds)) {}

TimeSpan TimeSpan::FromDays(double days) {
  return FromUnits(days, TicksPerDay);
}
TimeSpan TimeSpan::FromHours(double hours) {
  return FromUnits(hours, TicksPerHour);
}
TimeSpan TimeSpan::FromMinutes(double minutes) {
  return FromUnits(minutes, TicksPerMinute);
}
TimeSpan TimeSpan::FromSeconds(double seconds) {
  return FromUnits(seconds, TicksPerSecond);
}
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
  return FromUnits(milliseconds, TicksPerMillisecond);
}

// The negative range reaches one tick further than the positive one, so the minimum has no
// counterpart, and negating it would be signed overflow.
TimeSpan TimeSpan::Duration() const {
  if (ticks_ == std::numeric_limits<std::int64_t>::min()) {
    throw OverflowError(
        "The duration cannot be returned for TimeSpan.MinValue because the "
        "absolute value of TimeSpan.MinValue exceeds the value of "
        "TimeSpan.MaxValue.");
  }
  return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

TimeSpan TimeSpan::Negate() const {
  if (ticks_ == std::numeric_limits<std::int64_t>::min()) {
    throw OverflowError("Negating the minimum value of a twos complement number is invalid.");
  }
  return TimeSpan(-ticks_);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
  std::int64_t result;
  // The builtin reports overflow through its return value; a plain signed addition that overflowed
  // would be undefined and could not be tested afterwards.
  if (__builtin_add_overflow(ticks_, other.ticks_, &result)) throw OverflowError(kTooLong);
  return TimeSpan(result);
}

TimeSpan TimeSpan::operator-(TimeSpan other) const {
  std::int64_t result;
  // Subtracts directly rather than adding the negation, so MinValue works as the right operand
  // when the result fits: -1 tick minus MinValue is MaxValue.
  if (__builtin_sub_overflow(ticks_, other.ticks_, &result)) throw OverflowError(kTooLong);
  return TimeSpan(result);
}

namespace {

using format_tokens::RepeatCount;

// Custom duration patterns; components are magnitudes (custom formats carry no sign).
std::string FormatCustom(std::uint64_t magnitude, std::string_view format) {
  // Days are the full count, while the smaller units wrap: 30 hours under "hh" prints "06", and
  // the remaining day appears only if the pattern has a 'd'.
  const std::uint64_t days = magnitude / TimeSpan::TicksPerDay;
  const std::uint64_t hours = magnitude / TimeSpan::TicksPerHour % 24;
  const std::uint64_t minutes = magnitude / TimeSpan::TicksPerMinute % 60;
  const std::uint64_t seconds = magnitude / TimeSpan::TicksPerSecond % 60;
  const std::uint64_t fraction = magnitude % TimeSpan::TicksPerSecond;
  std::string out;
  std::size_t i = 0;
  while (i < format.size()) {
    const char ch = format[i];
    int token = 1;
    switch (ch) {
      case 'd':
        token = RepeatCount(format, i);
        if (token > 8) throw FormatError();
        AppendPadded(out, days, token);
        break;
      case 'h':
      case 'm':
      case 's':
        token = RepeatCount(format, i);
        if (token > 2) throw FormatError();
        AppendPadded(out, ch == 'h' ? hours : ch == 'm' ? minutes : seconds, token);
        break;
      case 'f':
      case 'F': {
        token = RepeatCount(format, i);
        if (token > 7) throw FormatError();
        std::uint64_t digits = fraction;
        // Cuts the seven-digit fraction down to the requested digits by truncation. With 500,000
        // ticks (0.05 s) and "ff", five divisions leave 5, which padding turns into "05".
        for (int k = token; k < 7; ++k) digits /= 10;
        std::string text;
        AppendPadded(text, digits, token);
        if (ch == 'F') {
          while (!text.empty() && text.back() == '0') text.pop_back();
        }
        out += text;
        break;
      }
      case '\'':
      case '"': {
        // Searches for the same quote character, so the other kind may appear inside the literal,
        // and a backslash in there is copied as is.
        const std::size_t close = format.find(ch, i + 1);
        if (close == std::string_view::npos) throw FormatError();
        out.append(format.substr(i + 1, close - i - 1));
        // Counts both quotes, so the loop resumes after the closing one.
        token = static_cast<int>(close - i + 1);
        break;
      }
      case '\\':
        if (i + 1 >= format.size()) throw FormatError();
        out += format[i + 1];
        token = 2;
        break;
      case '%':
        // Also rejects a trailing '%', which would have nothing to apply to.
        if (i + 1 >= format.size() || format[i + 1] == '%') throw FormatError();
        break;  // the next character is read as a custom specifier
      default:
        throw FormatError();
    }
    i += static_cast<std::size_t>(token);
  }
  return out;
}

}  // namespace

std::string TimeSpan::ToString(std::string_view format, const Culture& culture) const {
  if (format.empty()) format = "c";
  // A single letter is always a standard format, so a lone custom specifier needs the '%' prefix:
  // "%d" gets here with length 2, while "d" throws below.
  if (format.size() != 1) {
    const std::uint64_t magnitude =
        ticks_ < 0 ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
    return FormatCustom(magnitude, format);
  }
  const char kind = format[0];
  if (kind != 'c' && kind != 't' && kind != 'T' && kind != 'g' && kind != 'G') {
    throw FormatError();
  }
  // Magnitude in unsigned arithmetic so that MinValue is handled too.
  const bool negative = ticks_ < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
  // Each step takes the whole units and passes on the remainder. For 93,784.5 seconds that is 1
  // day, 2 hours, 3 minutes, 4 seconds and 5,000,000 ticks, which "g" shows as "1:2:03:04.5" and
  // "G" as "1:02:03:04.5000000" when the separator is a point.
  const std::uint64_t days = magnitude / TicksPerDay;
  std::uint64_t rest = magnitude % TicksPerDay;
  const std::uint64_t hours = rest / TicksPerHour;
  rest %= TicksPerHour;
  const std::uint64_t minutes = rest / TicksPerMinute;
  rest %= TicksPerMinute;
  const std::uint64_t seconds = rest / TicksPerSecond;
  const std::uint64_t fraction = rest % TicksPerSecond;

  std::string out;
  if (negative) out += '-';
  if (kind == 'g' || kind == 'G') {
    const std::string& point = culture.Numbers().decimalSeparator;
    if (kind == 'G' || days > 0) {
      out += std::to_string(days);
      out += ':';
    }
    AppendPadded(out, hours, kind == 'G' ? 2 : 1);
    out += ':';
    AppendPadded(out, minutes, 2);
    out += ':';
    AppendPadded(out, seconds, 2);
    if (kind == 'G') {
      out += point;
      AppendPadded(out, fraction, 7);
    } else if (fraction != 0) {
      // The fraction is nonzero here, so trimming stops at a nonzero digit and cannot empty the
      // string.
      std::string digits;
      AppendPadded(digits, fraction, 7);
      while (digits.back() == '0') digits.pop_back();
      out += point;
      out += digits;
    }
    return out;
  }
  // The remaining kinds never read the culture: the points are fixed, and a fraction is written
  // with all seven digits or left out.
  if (days > 0) {
    out += std::to_string(days);
    out += '.';
  }
  AppendPadded(out, hours, 2);
  out += ':';
  AppendPadded(out, minutes, 2);
  out += ':';
  AppendPadded(out, seconds, 2);
  if (fraction != 0) {
    out += '.';
    AppendPadded(out, fraction, 7);
  }
  return out;
}

std::string TimeSpan::ToString() const {
  return ToString("c", Culture::Invariant());
}

}  // namespace velmora::platform
