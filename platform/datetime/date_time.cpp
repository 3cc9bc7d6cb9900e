/*
 * Turns dates into a count of 100 ns ticks and back, and does the arithmetic, time zone
 * conversion, formatting and ISO 8601 parsing on that count. Constructors and the parser go from
 * calendar fields to ticks through DateToTicks and TimeToTicks, and GetDate does the reverse for
 * the calendar getters and the formatter. Additions end in AddTicks or in a fresh DateToTicks, so
 * the range is checked again for each result, while zone conversions clamp instead of throwing.
 * ToString maps a one-letter format to a longer pattern, which FormatCustom then walks. The only
 * mutable state shared here is the clock override that UtcNow consults.
 */
#include "platform/datetime/date_time.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include "platform/datetime/internal/format_tokens.h"
#include "platform/datetime/time_zone.h"
#include "platform/errors/errors.h"
#include "platform/errors/assert.h"

namespace velmora::platform {
namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;
constexpr int kDaysPer400Years = 146097;
constexpr int kDaysPer100Years = 36524;
constexpr int kDaysPer4Years = 1461;
// Seconds from 0001-01-01 to 1970-01-01, equal to UnixEpochTicks divided by the ticks in a second.
// Unix conversions shift by this amount.
constexpr std::int64_t kUnixEpochSeconds = 62'135'596'800;
// The last whole second of year 9999 counted from 1970, the upper limit for FromUnixTimeSeconds.
constexpr std::int64_t kMaxUnixSeconds = 253'402'300'799;

// Running totals: entry m - 1 holds the days before month m, and entry m those up to its end. The
// thirteenth entry lets days[m] - days[m - 1] give the length of December too.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

constexpr const char* kBadDate =
    "Year, Month, and Day parameters describe an un-representable DateTime.";
constexpr const char* kBadTime =
    "Hour, Minute, and Second parameters describe an un-representable DateTime.";
constexpr const char* kBadArithmetic =
    "The added or subtracted value results in an un-representable DateTime.";

// The flag tells whether the override ticks are in force. Both are atomics because UtcNow may run
// on other threads while an override is being set.
std::atomic<bool> g_clock_overridden{false};
std::atomic<std::int64_t> g_clock_override_ticks{0};

bool LeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Counts the days before the date and scales them to ticks. The terms y / 4 - y / 100 + y / 400
// are the leap days in the y full years that came before. For 1970-01-01, y is 1969: 718685 + 492
// - 19 + 4 = 719162 days, which is UnixEpochTicks once multiplied.
std::int64_t DateToTicks(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12)
    throw ArgumentOutOfRangeError({}, kBadDate);
  const int* days = LeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
  // The month was checked above, so both table reads stay within bounds. February 29 passes only
  // with the leap year table.
  if (day < 1 || day > days[month] - days[month - 1]) throw ArgumentOutOfRangeError({}, kBadDate);
  const int y = year - 1;
  const std::int64_t n =
      static_cast<std::int64_t>(y) * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
  return n * kTicksPerDay;
}

// Gives the ticks since midnight, always less than one day, so adding them to DateToTicks cannot
// leave the valid range. Hour 24 and second 60 are refused.
std::int64_t TimeToTicks(int hour, int minute, int second) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60) {
    throw ArgumentOutOfRangeError({}, kBadTime);
  }
  return (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * TimeSpan::TicksPerSecond;
}

std::int64_t CheckedTicks(std::int64_t ticks) {
  if (ticks < 0 || ticks > DateTime::MaxTicks)
    throw ArgumentOutOfRangeError("value", kBadArithmetic);
  return ticks;
}

// Used where a result must not fail: a zone offset applied near either end of the range would
// otherwise leave it, and the conversions are noexcept.
std::int64_t Clamp(std::int64_t ticks) {
  return ticks < 0 ? 0 : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks;
}

// C++ division truncates toward zero, so an inexact quotient with operands of opposite sign is
// lowered by one: -1 / 10 gives 0 and becomes -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// ---- text ----

using format_tokens::AppendPadded;
using format_tokens::RepeatCount;

// Splits the sign off first so that hours and minutes are both taken from a positive number. An
// offset of -210 minutes gives "-3" for length 1, "-03" for 2 and "-03:30" from 3 up. Seconds in
// an offset are dropped.
void AppendOffset(std::string& out, std::int64_t offset_ticks, int token_length) {
  const std::int64_t minutes_total = offset_ticks / TimeSpan::TicksPerMinute;
  out += minutes_total < 0 ? '-' : '+';
  const long long magnitude = minutes_total < 0 ? -minutes_total : minutes_total;
  const long long hours = magnitude / 60;
  const long long minutes = magnitude % 60;
  if (token_length == 1) {
    AppendPadded(out, hours, 1);
  } else {
    AppendPadded(out, hours, 2);
    if (token_length >= 3) {
      out += ':';
      AppendPadded(out, minutes, 2);
    }
  }
}

// Unspecified values are treated as local here. The repeated-hour flag is passed on so that a time
// made by ToLocalTime prints the offset it was made with.
std::int64_t OffsetFor(const DateTime& value) {
  if (value.Kind() == DateTimeKind::Utc) return 0;
  return local_time_zone::UtcOffsetAtLocal(value.Ticks(), value.IsDaylightOfRepeatedHour());
}

// Appends to out rather than replacing it, which the F case and the nested call for '%' rely on.
// Each case sets token to the number of pattern characters it used up, and the loop moves on by
// that amount; cases that leave it alone use one.
void FormatCustom(std::string& out, const DateTime& value, std::string_view format,
                  const DateTimeFormat& dtf) {
  int year, month, day;
  value.GetDate(year, month, day);
  std::size_t i = 0;
  while (i < format.size()) {
    const char ch = format[i];
    int token = 1;
    switch (ch) {
      case 'g':
        token = RepeatCount(format, i);
        out += "A.D.";
        break;
      case 'h': {
        token = RepeatCount(format, i);
        int hour = value.Hour() % 12;
        // Midnight and noon both leave remainder 0 and are shown as 12 on a 12-hour clock.
        if (hour == 0) hour = 12;
        AppendPadded(out, hour, token <= 2 ? token : 2);
        break;
      }
      case 'H':
        token = RepeatCount(format, i);
        AppendPadded(out, value.Hour(), token <= 2 ? token : 2);
        break;
      case 'm':
        token = RepeatCount(format, i);
        AppendPadded(out, value.Minute(), token <= 2 ? token : 2);
        break;
      case 's':
        token = RepeatCount(format, i);
        AppendPadded(out, value.Second(), token <= 2 ? token : 2);
        break;
      case 'f':
      case 'F': {
        token = RepeatCount(format, i);
        if (token > 7) throw FormatError();
        long long fraction = value.Ticks() % TimeSpan::TicksPerSecond;
        // The fraction starts as seven digits and loses one for each digit not asked for, so it is
        // truncated, not rounded. With "fff", 1234567 becomes 123, and 500000 becomes 50, which
        // the padding turns into "050".
        for (int k = token; k < 7; ++k) fraction /= 10;
        if (ch == 'f') {
          AppendPadded(out, fraction, token);
        } else {
          std::string digits;
          AppendPadded(digits, fraction, token);
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
          if (!digits.empty()) {
            out += digits;
          } else if (!out.empty() && out.back() == '.') {
            // Nothing is left of the fraction, so the point already written is taken back. This
            // looks at the output, not the pattern.
            out.pop_back();
          }
        }
        break;
      }
      case 't': {
        token = RepeatCount(format, i);
        const std::string& designator = value.Hour() < 12 ? dtf.amDesignator : dtf.pmDesignator;
        if (token == 1) {
          if (!designator.empty()) out += designator[0];
        } else {
          out += designator;
        }
        break;
      }
      case 'd':
        token = RepeatCount(format, i);
        if (token <= 2) {
          AppendPadded(out, day, token);
        } else if (token == 3) {
          // DayOfWeek counts from Sunday = 0, so the day name tables must start with Sunday.
          out += dtf.abbreviatedDayNames[static_cast<int>(value.GetDayOfWeek())];
        } else {
          out += dtf.dayNames[static_cast<int>(value.GetDayOfWeek())];
        }
        break;
      case 'M':
        token = RepeatCount(format, i);
        if (token <= 2) {
          AppendPadded(out, month, token);
        } else if (token == 3) {
          out += dtf.abbreviatedMonthNames[month - 1];
        } else {
          out += dtf.monthNames[month - 1];
        }
        break;
      case 'y':
        token = RepeatCount(format, i);
        // One or two letters show the year within the century, more show all of it padded to the
        // run length: 2005 gives "5", "05", "2005" for "yyy" and "02005" for "yyyyy".
        AppendPadded(out, token <= 2 ? year % 100 : year, token);
        break;
      case 'z':
        token = RepeatCount(format, i);
        AppendOffset(out, OffsetFor(value), token);
        break;
      // Unlike 'z', this writes nothing for Unspecified. Runs are not grouped, so "KK" writes the
      // suffix twice.
      case 'K':
        if (value.Kind() == DateTimeKind::Utc) {
          out += 'Z';
        } else if (value.Kind() == DateTimeKind::Local) {
          AppendOffset(out, OffsetFor(value), 3);
        }
        break;
      case ':':
        out += dtf.timeSeparator;
        break;
      case '/':
        out += dtf.dateSeparator;
        break;
      case '\'':
      case '"': {
        // Copies up to the matching quote. The other quote character is plain text inside, and a
        // backslash takes the next character literally, so an escaped quote does not close the
        // literal.
        std::size_t pos = i + 1;
        bool closed = false;
        while (pos < format.size()) {
          const char c = format[pos++];
          if (c == ch) {
            closed = true;
            break;
          }
          if (c == '\\') {
            if (pos >= format.size()) throw FormatError();
            out += format[pos++];
          } else {
            out += c;
          }
        }
        if (!closed) throw FormatError();
        // Covers both quotes and everything between them, so 'GMT' advances by five.
        token = static_cast<int>(pos - i);
        break;
      }
      case '%':
        if (i + 1 < format.size() && format[i + 1] != '%') {
          // Passes on exactly one character, which gives single specifiers their custom meaning:
          // "%d" is the day number, whereas ToString takes "d" alone as the short date. The nested
          // format can't begin with '%', so this goes one level deep. A quote or backslash after
          // '%' fails there, having nothing to follow it.
          FormatCustom(out, value, format.substr(i + 1, 1), dtf);
          token = 2;
        } else {
          throw FormatError();
        }
        break;
      case '\\':
        if (i + 1 >= format.size()) throw FormatError();
        out += format[i + 1];
        token = 2;
        break;
      default:
        out += ch;
        break;
    }
    i += static_cast<std::size_t>(token);
  }
}

// Reads exactly count ASCII digits, with no sign or blank allowed. pos moves only on success, but
// value may already have been changed on failure.
bool ParseDigits(std::string_view text, std::size_t& pos, int count, int& value) {
  if (pos + static_cast<std::size_t>(count) > text.size()) return false;
  value = 0;
  for (int k = 0; k < count; ++k) {
    const char c = text[pos + k];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += static_cast<std::size_t>(count);
  return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
  if (ticks < 0 || ticks > MaxTicks) {
    throw ArgumentOutOfRangeError("ticks",
                                  "Ticks must be between DateTime.MinValue.Ticks and "
                                  "DateTime.MaxValue.Ticks.");
  }
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, kind) {
  // The delegated constructor has already checked the other fields. At most 999 ms are added to a
  // whole second, so even the last second of 9999 stays in range.
  if (millisecond < 0 || millisecond >= 1000) {
    throw ArgumentOutOfRangeError("millisecond", "Valid values are between 0 and 999, inclusive.");
  }
  ticks_ += static_cast<std::int64_t>(millisecond) * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::MaxValue() noexcept {
  DateTime value;
  value.ticks_ = MaxTicks;
  return value;
}

DateTime DateTime::UnixEpoch() noexcept {
  DateTime value;
  value.ticks_ = UnixEpochTicks;
  value.kind_ = DateTimeKind::Utc;
  return value;
}

DateTime DateTime::UtcNow() {
  if (g_clock_overridden.load(std::memory_order_acquire)) {
    return DateTime(g_clock_override_ticks.load(std::memory_order_acquire), DateTimeKind::Utc);
  }
  std::timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds are cut down to whole 100 ns ticks.
  const std::int64_t ticks = UnixEpochTicks +
                             static_cast<std::int64_t>(now.tv_sec) * TimeSpan::TicksPerSecond +
                             now.tv_nsec / 100;
  return DateTime(Clamp(ticks), DateTimeKind::Utc);
}

DateTime DateTime::Now() {
  return UtcNow().ToLocalTime();
}

bool DateTime::IsLeapYear(int year) {
  VELMORA_ASSERT(year >= 1 && year <= 9999, "IsLeapYear: year out of range");
  return LeapYear(year);
}

int DateTime::DaysInMonth(int year, int month) {
  // The checks keep month - 1 and month inside the 13-entry tables. AddMonths tests the year
  // itself before calling, so that bad input throws there rather than asserting here.
  VELMORA_ASSERT(year >= 1 && year <= 9999 && month >= 1 && month <= 12, "DaysInMonth: bad arguments");
  const int* days = LeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
  return days[month] - days[month - 1];
}

// Peels off 400-year, 100-year, 4-year and single-year blocks from the day count, leaving n as the
// zero-based day of the year.
void DateTime::GetDate(int& year, int& month, int& day) const noexcept {
  int n = static_cast<int>(ticks_ / kTicksPerDay);
  const int y400 = n / kDaysPer400Years;
  n -= y400 * kDaysPer400Years;
  int y100 = n / kDaysPer100Years;
  // The last century of a 400-year cycle is a day longer than the others, so the cycle's final day
  // divides to 4 and must be put back into century 3. For 2000-12-31, n is 146096 here, and 146096
  // / 36524 is 4.
  if (y100 == 4) y100 = 3;
  n -= y100 * kDaysPer100Years;
  const int y4 = n / kDaysPer4Years;
  n -= y4 * kDaysPer4Years;
  int y1 = n / 365;
  // The same correction for the final day of a four-year block, December 31 of a leap year: 1460 /
  // 365 is 4, but the day belongs to the fourth year, index 3.
  if (y1 == 4) y1 = 3;
  n -= y1 * 365;
  year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
  // y1 == 3 means the year divides by 4, y4 == 24 that it then also divides by 100, and y100 == 3
  // that it divides by 400 as well.
  const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
  const int* days = leap ? kDaysToMonth366 : kDaysToMonth365;
  // Day 59 starts at month 2. In a leap year 59 is below 60, giving February 29; in a common year
  // it reaches 59, so the loop steps on to March 1.
  int m = (n >> 5) + 1;  // a first guess that is never too high
  while (n >= days[m]) ++m;
  month = m;
  day = n - days[m - 1] + 1;
}

int DateTime::Year() const noexcept {
  int year, month, day;
  GetDate(year, month, day);
  return year;
}

int DateTime::Month() const noexcept {
  int year, month, day;
  GetDate(year, month, day);
  return month;
}

int DateTime::Day() const noexcept {
  int year, month, day;
  GetDate(year, month, day);
  return day;
}

// The added 1 lines day 0 up with Monday in an enum that starts at Sunday. For 1970-01-01, 719163
// % 7 is 4, a Thursday.
DayOfWeek DateTime::GetDayOfWeek() const noexcept {
  // 0001-01-01 was a Monday.
  return static_cast<DayOfWeek>((ticks_ / kTicksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const noexcept {
  int year, month, day;
  GetDate(year, month, day);
  const int* days = LeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
  return days[month - 1] + day;
}

DateTime DateTime::Date() const noexcept {
  DateTime value = *this;
  value.ticks_ -= ticks_ % kTicksPerDay;
  // The flag describes one particular wall time, so it must not be carried over to midnight.
  value.daylightOfRepeatedHour_ = false;
  return value;
}

TimeSpan DateTime::TimeOfDay() const noexcept {
  return TimeSpan(ticks_ % kTicksPerDay);
}

DateTime DateTime::SpecifyKind(DateTime value, DateTimeKind kind) noexcept {
  value.kind_ = kind;
  value.daylightOfRepeatedHour_ = false;
  return value;
}

DateTime DateTime::Add(TimeSpan span) const {
  return AddTicks(span.Ticks());
}

// The addition is checked for 64-bit overflow before the range test, since a wrapped sum could
// look valid. Add and the methods taking a double all end here.
DateTime DateTime::AddTicks(std::int64_t ticks) const {
  std::int64_t result;
  if (__builtin_add_overflow(ticks_, ticks, &result)) {
    throw ArgumentOutOfRangeError("value", kBadArithmetic);
  }
  DateTime value = *this;
  value.ticks_ = CheckedTicks(result);
  value.daylightOfRepeatedHour_ = false;
  return value;
}

// Subtracts directly instead of adding the negated span, because the smallest 64-bit value has no
// positive counterpart.
DateTime DateTime::operator-(TimeSpan span) const {
  std::int64_t result;
  if (__builtin_sub_overflow(ticks_, span.Ticks(), &result)) {
    throw ArgumentOutOfRangeError("value", kBadArithmetic);
  }
  DateTime value = *this;
  value.ticks_ = CheckedTicks(result);
  value.daylightOfRepeatedHour_ = false;
  return value;
}

namespace {
// The comparison is written negated so that NaN, for which every comparison is false, is refused
// too. It has to come before the cast, which is undefined for a double that doesn't fit. The exact
// range check is left to AddTicks.
std::int64_t DoubleToTicks(double amount, std::int64_t ticks_per_unit) {
  const double ticks = std::round(amount * static_cast<double>(ticks_per_unit));
  // Anything beyond the whole range cannot land inside it.
  if (!(std::fabs(ticks) <= static_cast<double>(DateTime::MaxTicks))) {
    throw ArgumentOutOfRangeError("value", kBadArithmetic);
  }
  return static_cast<std::int64_t>(ticks);
}
}  // namespace

DateTime DateTime::AddMilliseconds(double milliseconds) const {
  return AddTicks(DoubleToTicks(milliseconds, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double seconds) const {
  return AddTicks(DoubleToTicks(seconds, TimeSpan::TicksPerSecond));
}
DateTime DateTime::AddMinutes(double minutes) const {
  return AddTicks(DoubleToTicks(minutes, TimeSpan::TicksPerMinute));
}
DateTime DateTime::AddHours(double hours) const {
  return AddTicks(DoubleToTicks(hours, TimeSpan::TicksPerHour));
}
DateTime DateTime::AddDays(double days) const {
  return AddTicks(DoubleToTicks(days, kTicksPerDay));
}

DateTime DateTime::AddMonths(int months) const {
  if (months < -120000 || months > 120000) {
    throw ArgumentOutOfRangeError("months", "Months value must be between +/-120000.");
  }
  int year, month, day;
  GetDate(year, month, day);
  // Counts months from January = 0 so that division and remainder work. The limit above keeps
  // these sums well within int.
  const int zero_based = month - 1 + months;
  // Subtracting 11 first makes the division round down for negative values. January 2024 minus one
  // month has zero_based -1: (-1 - 11) / 12 is -1, giving 2023, and the month becomes 11 + 1 = 12.
  int total_years = year + (zero_based >= 0 ? zero_based / 12 : (zero_based - 11) / 12);
  const int new_month = ((zero_based % 12) + 12) % 12 + 1;
  if (total_years < 1 || total_years > 9999)
    throw ArgumentOutOfRangeError("months", kBadArithmetic);
  const int days = DaysInMonth(total_years, new_month);
  // Because the day is cut here, steps don't add up: January 31 plus one month twice ends on March
  // 28 or 29, plus two months on March 31.
  if (day > days) day = days;
  DateTime value = *this;
  value.ticks_ = DateToTicks(total_years, new_month, day) + ticks_ % kTicksPerDay;
  value.daylightOfRepeatedHour_ = false;
  return value;
}

DateTime DateTime::AddYears(int years) const {
  if (years < -10000 || years > 10000) {
    throw ArgumentOutOfRangeError("years", kBadArithmetic);
  }
  // The limit above matches the one in AddMonths, so the product can't overflow. February 29 moved
  // to a common year becomes February 28.
  return AddMonths(years * 12);
}

// Subtracts the offset that holds at this wall time; the flag picks the right one in a repeated
// hour. The result starts from a default value, so the flag is clear on it.
DateTime DateTime::ToUniversalTime() const noexcept {
  if (kind_ == DateTimeKind::Utc) return *this;
  DateTime value;
  value.ticks_ = Clamp(ticks_ - local_time_zone::UtcOffsetAtLocal(ticks_, daylightOfRepeatedHour_));
  value.kind_ = DateTimeKind::Utc;
  return value;
}

// The repeated-hour flag is set only if the result was not clamped, the plain lookup gives another
// offset, and the daylight lookup gives this one. When New York's clocks go back, 05:30 UTC
// becomes 01:30 at -4 h while the plain lookup says -5 h, so it is set; 06:30 UTC also becomes
// 01:30, but at -5 h, so it is not.
DateTime DateTime::ToLocalTime() const noexcept {
  if (kind_ == DateTimeKind::Local) return *this;
  const std::int64_t offset = local_time_zone::UtcOffsetAtUtc(ticks_);
  DateTime value;
  value.ticks_ = Clamp(ticks_ + offset);
  value.kind_ = DateTimeKind::Local;
  // A wall time that occurs twice reads as its standard-time occurrence; remember when the
  // instant was the other one, so that its offset and its way back to UTC stay right.
  value.daylightOfRepeatedHour_ = value.ticks_ == ticks_ + offset &&
                                  local_time_zone::UtcOffsetAtLocal(value.ticks_) != offset &&
                                  local_time_zone::UtcOffsetAtLocal(value.ticks_, true) == offset;
  return value;
}

std::int64_t DateTime::ToUnixTimeSeconds() const noexcept {
  const std::int64_t utc = kind_ == DateTimeKind::Local ? ToUniversalTime().ticks_ : ticks_;
  // The epoch is subtracted after the division, which keeps times before 1970 floored: one tick
  // before the epoch divides to 62135596799 and gives -1, not 0.
  return FloorDiv(utc, TimeSpan::TicksPerSecond) - kUnixEpochSeconds;
}

std::int64_t DateTime::ToUnixTimeMilliseconds() const noexcept {
  const std::int64_t utc = kind_ == DateTimeKind::Local ? ToUniversalTime().ticks_ : ticks_;
  return FloorDiv(utc, TimeSpan::TicksPerMillisecond) - kUnixEpochSeconds * 1000;
}

DateTime DateTime::FromUnixTimeSeconds(std::int64_t seconds) {
  // Checked before the multiplication, which could otherwise overflow. The lowest accepted value
  // maps to tick 0.
  if (seconds < -kUnixEpochSeconds || seconds > kMaxUnixSeconds) {
    throw ArgumentOutOfRangeError("seconds");
  }
  return DateTime((seconds + kUnixEpochSeconds) * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeMilliseconds(std::int64_t milliseconds) {
  // The extra 999 admits the milliseconds within the last second of 9999.
  if (milliseconds < -kUnixEpochSeconds * 1000 || milliseconds > kMaxUnixSeconds * 1000 + 999) {
    throw ArgumentOutOfRangeError("milliseconds");
  }
  return DateTime((milliseconds + kUnixEpochSeconds * 1000) * TimeSpan::TicksPerMillisecond,
                  DateTimeKind::Utc);
}

std::string DateTime::ToString(std::string_view format, const Culture& culture) const {
  const DateTimeFormat& dtf = culture.DateTimes();
  if (format.empty()) format = "G";
  std::string out;
  // Exactly one character means a standard format; anything longer is a custom pattern.
  if (format.size() != 1) {
    FormatCustom(out, *this, format, dtf);
    return out;
  }
  // The fixed machine formats below use this instead of the caller's culture, so month and day
  // names don't vary. Their ':' is quoted because a bare one would be replaced by the culture's
  // separator.
  const DateTimeFormat& invariant = Culture::Invariant().DateTimes();
  switch (format[0]) {
    case 'd':
      FormatCustom(out, *this, dtf.shortDatePattern, dtf);
      break;
    case 'D':
      FormatCustom(out, *this, dtf.longDatePattern, dtf);
      break;
    case 'f':
      FormatCustom(out, *this, dtf.longDatePattern + " " + dtf.shortTimePattern, dtf);
      break;
    case 'F':
      FormatCustom(out, *this, dtf.longDatePattern + " " + dtf.longTimePattern, dtf);
      break;
    case 'g':
      FormatCustom(out, *this, dtf.shortDatePattern + " " + dtf.shortTimePattern, dtf);
      break;
    case 'G':
      FormatCustom(out, *this, dtf.shortDatePattern + " " + dtf.longTimePattern, dtf);
      break;
    case 'm':
    case 'M':
      FormatCustom(out, *this, dtf.monthDayPattern, dtf);
      break;
    case 'y':
    case 'Y':
      FormatCustom(out, *this, dtf.yearMonthPattern, dtf);
      break;
    case 't':
      FormatCustom(out, *this, dtf.shortTimePattern, dtf);
      break;
    case 'T':
      FormatCustom(out, *this, dtf.longTimePattern, dtf);
      break;
    case 'o':
    case 'O':
      FormatCustom(out, *this, "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK", invariant);
      break;
    case 's':
      FormatCustom(out, *this, "yyyy'-'MM'-'dd'T'HH':'mm':'ss", invariant);
      break;
    case 'u':
      FormatCustom(out, *this, "yyyy'-'MM'-'dd HH':'mm':'ss'Z'", invariant);
      break;
    case 'U':
      // The only standard format that converts the value first; "u" and "r" print the stored time
      // as it is.
      FormatCustom(out, ToUniversalTime(), dtf.longDatePattern + " " + dtf.longTimePattern,
                   dtf);
      break;
    case 'r':
    case 'R':
      FormatCustom(out, *this, "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'", invariant);
      break;
    default:
      throw FormatError();
  }
  return out;
}

std::string DateTime::ToString(std::string_view format) const {
  return ToString(format, Culture::Current());
}

std::string DateTime::ToString() const {
  return ToString("G", Culture::Current());
}

// Moves pos through the text from left to right and gives up at the first mismatch. Only the shape
// is checked on the way; whether the day or hour exists is left to DateToTicks and TimeToTicks,
// whose exceptions become nullopt at the end.
std::optional<DateTime> DateTime::ParseIso8601(std::string_view text) {
  std::size_t pos = 0;
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!ParseDigits(text, pos, 4, year) || !Expect(text, pos, '-') ||
      !ParseDigits(text, pos, 2, month) || !Expect(text, pos, '-') ||
      !ParseDigits(text, pos, 2, day)) {
    return std::nullopt;
  }
  std::int64_t fraction = 0;
  // Without a time part the fields stay zero, and a zone suffix may still follow the date
  // directly.
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
    ++pos;
    if (!ParseDigits(text, pos, 2, hour) || !Expect(text, pos, ':') ||
        !ParseDigits(text, pos, 2, minute) || !Expect(text, pos, ':') ||
        !ParseDigits(text, pos, 2, second)) {
      return std::nullopt;
    }
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      int digits = 0;
      bool round_up = false;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Seven digits are whole ticks, the eighth alone decides the rounding, and later ones are
        // skipped: .12345678 gives 1234567 and rounds up to 1234568.
        if (digits < 7) {
          fraction = fraction * 10 + (text[pos] - '0');
        } else if (digits == 7) {
          round_up = text[pos] >= '5';
        }
        ++digits;
        ++pos;
      }
      if (digits == 0) return std::nullopt;
      // Scales short fractions to ticks, so .5 becomes 5000000.
      for (int k = digits; k < 7; ++k) fraction *= 10;
      // May reach a full second, as with .99999999. That is fine because the fraction is added as
      // ticks and simply carries over.
      if (round_up) ++fraction;
    }
  }
  DateTimeKind kind = DateTimeKind::Unspecified;
  std::int64_t offset = 0;
  bool has_offset = false;
  if (pos < text.size()) {
    if (text[pos] == 'Z') {
      kind = DateTimeKind::Utc;
      ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
      const bool negative = text[pos] == '-';
      ++pos;
      int offset_hours = 0, offset_minutes = 0;
      if (!ParseDigits(text, pos, 2, offset_hours)) return std::nullopt;
      const bool colon = pos < text.size() && text[pos] == ':';
      if (colon) ++pos;
      // Minutes may be missing only when the text ends right after the hours: "+05" is accepted,
      // "+05:" is not.
      if ((colon || pos < text.size()) && !ParseDigits(text, pos, 2, offset_minutes)) {
        return std::nullopt;
      }
      if (offset_hours > 14 || offset_minutes > 59) return std::nullopt;
      offset = (static_cast<std::int64_t>(offset_hours) * 60 + offset_minutes) *
               TimeSpan::TicksPerMinute;
      if (negative) offset = -offset;
      has_offset = true;
    }
  }
  // Rejects leftover text, including a zone letter not recognised above, such as a lowercase 'z'.
  if (pos != text.size()) return std::nullopt;
  try {
    std::int64_t ticks =
        DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) + fraction;
    if (has_offset) {
      // The written time is ahead of UTC by the offset, so 13:45+01:00 is the instant 12:45 UTC.
      // It is then turned into local time, while a "Z" text stays Utc.
      ticks -= offset;
      if (ticks < 0 || ticks > MaxTicks) return std::nullopt;
      return DateTime(ticks, DateTimeKind::Utc).ToLocalTime();
    }
    // A rounded-up fraction can carry the last second of 9999 past the end.
    if (ticks > MaxTicks) return std::nullopt;
    return DateTime(ticks, kind);
  } catch (const ArgumentOutOfRangeError&) {
    return std::nullopt;
  }
}

// Saves the state in force, so overrides can be nested if they are destroyed in reverse order.
// Only the ticks of utcNow are used; its kind is ignored and they are taken as UTC.
ScopedClockOverride::ScopedClockOverride(DateTime utcNow)
    : previous_(g_clock_override_ticks.load()), hadPrevious_(g_clock_overridden.load()) {
  // The ticks are stored before the flag, so a thread that sees this flag set doesn't read the
  // ticks from before it.
  g_clock_override_ticks.store(utcNow.Ticks());
  g_clock_overridden.store(true);
}

ScopedClockOverride::~ScopedClockOverride() {
  g_clock_override_ticks.store(previous_);
  g_clock_overridden.store(hadPrevious_);
}

}  // namespace velmora::platform
