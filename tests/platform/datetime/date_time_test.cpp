/*
 * Checks DateTime, a count of ticks from 0001-01-01 with a kind attached, where ten million ticks
 * make a second. The calendar part is compared with std::chrono, while formatting and parsing are
 * compared with fixed texts in several cultures. The time zone tests install a zone for the length
 * of a scope and follow instants from UTC to local time and back, above all through the hours that
 * clock changes skip or repeat. Equality ignores the kind throughout, so the tests check the kind
 * separately wherever it matters.
 */
#include "platform/datetime/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/datetime/time_zone.h"
#include "platform/errors/errors.h"
#include "platform/format/format.h"

namespace velmora::platform {
namespace {

// Returns a reference because the case tables below store its address.
const Culture& Invariant() {
  return Culture::Invariant();
}

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kDaysBeforeUnixEpoch = 719162;

// The standard library's calendar serves as the independent reference.
std::int64_t ReferenceDayNumber(int year, int month, int day) {
  using namespace std::chrono;
  const sys_days days{std::chrono::year{year} / static_cast<unsigned>(month) /
                      static_cast<unsigned>(day)};
  // chrono counts days from 1970 and DateTime from 0001-01-01, so the offset aligns them:
  // 1970-01-01 gives 0 + 719162.
  return days.time_since_epoch().count() + kDaysBeforeUnixEpoch;
}

TEST(DateTimeTest, ComponentsAgreeWithTheCalendarOnEveryDay) {
  using namespace std::chrono;
  // Every day from 0001-01-01 to 9999-12-31.
  const sys_days first{std::chrono::year{1} / January / 1};
  const sys_days last{std::chrono::year{9999} / December / 31};
  std::int64_t expected_day_number = 0;
  // The expected day number is only counted up, never computed, so it is a check of its own beside
  // the chrono date.
  for (sys_days d = first; d <= last; d += days{1}, ++expected_day_number) {
    const year_month_day ymd{d};
    const DateTime value(expected_day_number * TimeSpan::TicksPerDay);
    int y, m, dd;
    value.GetDate(y, m, dd);
    const int want_y = static_cast<int>(ymd.year());
    const int want_m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int want_d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // FAIL leaves the test at the first wrong day, so one mistake is not reported again for
    // millions of later ones.
    if (y != want_y || m != want_m || dd != want_d) {
      FAIL() << "day " << expected_day_number << ": " << y << "-" << m << "-" << dd;
    }
    // c_encoding counts from Sunday as 0 to Saturday as 6, so the DayOfWeek values must keep that
    // numbering.
    if (static_cast<unsigned>(value.GetDayOfWeek()) != weekday{d}.c_encoding()) {
      FAIL() << "weekday of day " << expected_day_number;
    }
  }
  // After the loop the counter stands at 3,652,059, one past the last day. The tick before that
  // midnight is the last one a DateTime can hold.
  EXPECT_EQ(expected_day_number * TimeSpan::TicksPerDay - 1, DateTime::MaxTicks);
}

TEST(DateTimeTest, ConstructionRoundTripsOverAGridOfDates) {
  // Covers the leap year rules: 1900 and 2100 are divisible by 100 and not leap, 400, 1600 and
  // 2000 are divisible by 400 and leap, and 1 and 9999 are the ends of the range.
  const int years[] = {1, 2, 4, 100, 400, 1600, 1900, 1970, 2000, 2004, 2023, 2024, 2100, 9999};
  for (int year : years) {
    for (int month = 1; month <= 12; ++month) {
      // The last entry follows the month, so 29, 30 and 31 are reached only where they exist.
      for (int day : {1, 15, 28, DateTime::DaysInMonth(year, month)}) {
        const DateTime value(year, month, day, 23, 59, 58, 999, DateTimeKind::Utc);
        // The expected ticks are put together by hand: the reference day, then 23:59:58 as 86,398
        // seconds, then 999 milliseconds.
        ASSERT_EQ(value.Ticks(), ReferenceDayNumber(year, month, day) * TimeSpan::TicksPerDay +
                                     (23 * 3600 + 59 * 60 + 58) * TimeSpan::TicksPerSecond +
                                     999 * TimeSpan::TicksPerMillisecond);
        EXPECT_EQ(value.Year(), year);
        EXPECT_EQ(value.Month(), month);
        EXPECT_EQ(value.Day(), day);
        EXPECT_EQ(value.Hour(), 23);
        EXPECT_EQ(value.Minute(), 59);
        EXPECT_EQ(value.Second(), 58);
        EXPECT_EQ(value.Millisecond(), 999);
        // 1234 ticks are finer than a millisecond, so the round trip succeeds only if the "o" text
        // carries all seven decimals, here .9991234.
        const DateTime with_ticks = value.AddTicks(1234);
        const auto parsed = DateTime::ParseIso8601(with_ticks.ToString("o", Invariant()));
        ASSERT_TRUE(parsed.has_value()) << with_ticks.ToString("o", Invariant());
        EXPECT_EQ(parsed->Ticks(), with_ticks.Ticks());
        // The Z written for a UTC value is what brings the kind back.
        EXPECT_EQ(parsed->Kind(), DateTimeKind::Utc);
      }
    }
  }
  EXPECT_TRUE(DateTime::IsLeapYear(2000));
  EXPECT_FALSE(DateTime::IsLeapYear(1900));
  EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DateTime::DaysInMonth(2100, 2), 28);
}

// Components are checked against the real calendar and not just against fixed limits: 29 is a
// valid day, but not in February 2023.
TEST(DateTimeTest, InvalidComponentsAndRangeErrors) {
  EXPECT_THROW(DateTime(2023, 2, 29), ArgumentOutOfRangeError);
  EXPECT_THROW(DateTime(0, 1, 1), ArgumentOutOfRangeError);
  EXPECT_THROW(DateTime(10000, 1, 1), ArgumentOutOfRangeError);
  EXPECT_THROW(DateTime(2024, 13, 1), ArgumentOutOfRangeError);
  EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), ArgumentOutOfRangeError);
  EXPECT_THROW(DateTime(2024, 1, 1, 0, 60, 0), ArgumentOutOfRangeError);
  EXPECT_THROW(DateTime(2024, 1, 1, 0, 0, 0, 1000), ArgumentOutOfRangeError);
  EXPECT_THROW(DateTime(-1), ArgumentOutOfRangeError);
  EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), ArgumentOutOfRangeError);
  EXPECT_THROW((void)DateTime::MaxValue().AddTicks(1), ArgumentOutOfRangeError);
  EXPECT_THROW((void)(DateTime::MinValue() - TimeSpan(1)), ArgumentOutOfRangeError);
  // The extreme operands here and below must be refused rather than wrap round into a date that
  // looks valid.
  EXPECT_THROW((void)DateTime::MinValue().AddTicks(INT64_MIN), ArgumentOutOfRangeError);
  // Converting a double this large to a 64-bit integer is undefined in C++, so the range has to be
  // decided before any conversion.
  EXPECT_THROW((void)DateTime::MinValue().AddDays(1e300), ArgumentOutOfRangeError);
  // December 9999 plus one month would be in the year 10000.
  EXPECT_THROW((void)DateTime(9999, 12, 1).AddMonths(1), ArgumentOutOfRangeError);
  // Caught by hand because the parameter name and the message are compared too, not just the type.
  try {
    (void)DateTime::MaxValue().AddSeconds(1);
    // Reached only when nothing was thrown.
    ADD_FAILURE();
  } catch (const ArgumentOutOfRangeError& error) {
    EXPECT_EQ(error.ParamName(), "value");
    EXPECT_EQ(error.Message(),
              "The added or subtracted value results in an un-representable DateTime.");
  }
}

TEST(DateTimeTest, ArithmeticAndComparison) {
  const DateTime start(2024, 1, 31, 10, 0, 0);
  // The day is cut to the length of the target month: January 31 plus one month is February 29 in
  // 2024 and February 28 in 2023.
  EXPECT_EQ(start.AddMonths(1), DateTime(2024, 2, 29, 10, 0, 0));
  EXPECT_EQ(DateTime(2023, 1, 31).AddMonths(1), DateTime(2023, 2, 28));
  EXPECT_EQ(DateTime(2024, 3, 31).AddMonths(-1), DateTime(2024, 2, 29));
  EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
  // Thirteen months back from January 2024 crosses two year ends and lands in December 2022.
  EXPECT_EQ(DateTime(2024, 1, 15).AddMonths(-13), DateTime(2022, 12, 15));
  EXPECT_EQ(start.AddHours(14), DateTime(2024, 2, 1, 0, 0, 0));
  // Half a second before 10:00:00 is 09:59:59.500, so the millisecond part is 500 and never
  // negative.
  EXPECT_EQ(start.AddSeconds(-0.5).Millisecond(), 500);
  // 0.00005 ms is 50 ns, exactly half a tick, and it rounds up to one tick.
  EXPECT_EQ(start.AddMilliseconds(0.00005).Ticks() - start.Ticks(), 1);  // nearest tick
  EXPECT_EQ((DateTime(2024, 3, 1) - DateTime(2024, 2, 1)).Days(), 29);
  EXPECT_EQ(start + TimeSpan::FromDays(1), DateTime(2024, 2, 1, 10, 0, 0));
  EXPECT_LT(DateTime(2024, 1, 1), DateTime(2024, 1, 2));
  // Comparison ignores the kind.
  EXPECT_EQ(DateTime(2024, 1, 1, DateTimeKind::Utc), DateTime(2024, 1, 1, DateTimeKind::Local));
  EXPECT_EQ(start.AddDays(1).Kind(), DateTimeKind::Unspecified);
  // 31 days of January plus 29 of February.
  EXPECT_EQ(DateTime(2024, 2, 29, 13, 45, 30).DayOfYear(), 60);
  EXPECT_EQ(DateTime(2024, 2, 29, 13, 45, 30).Date(), DateTime(2024, 2, 29));
  EXPECT_EQ(DateTime(2024, 2, 29, 13, 45, 30).TimeOfDay(), TimeSpan(13, 45, 30));
  EXPECT_EQ(DateTime(1, 1, 1).GetDayOfWeek(), DayOfWeek::Monday);
  EXPECT_EQ(DateTime(2024, 2, 29).GetDayOfWeek(), DayOfWeek::Thursday);
}

TEST(DateTimeTest, UnixTime) {
  EXPECT_EQ(DateTime::FromUnixTimeSeconds(0), DateTime(1970, 1, 1));
  EXPECT_EQ(DateTime::FromUnixTimeSeconds(0).Kind(), DateTimeKind::Utc);
  EXPECT_EQ(DateTime::UnixEpoch().Ticks(), DateTime::UnixEpochTicks);
  EXPECT_EQ(DateTime(2024, 2, 29, 13, 45, 30, DateTimeKind::Utc).ToUnixTimeSeconds(), 1709214330);
  EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(1709214330123),
            DateTime(2024, 2, 29, 13, 45, 30, 123));
  // Before the epoch the result is floored, not truncated.
  EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc).ToUnixTimeSeconds(), -1);
  EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc).ToUnixTimeMilliseconds(),
            -500);
  // This is 719,162 days before the epoch times 86,400 seconds.
  EXPECT_EQ(DateTime::MinValue().ToUnixTimeSeconds(), -62135596800);
  // The last whole second of the year 9999. It carries no fraction, so it lies one second less one
  // tick below MaxTicks, and the second after it is refused.
  EXPECT_EQ(DateTime::FromUnixTimeSeconds(253402300799).Ticks(),
            DateTime::MaxTicks - (TimeSpan::TicksPerSecond - 1));
  EXPECT_THROW((void)DateTime::FromUnixTimeSeconds(253402300800), ArgumentOutOfRangeError);
  EXPECT_THROW((void)DateTime::FromUnixTimeSeconds(-62135596801), ArgumentOutOfRangeError);
}

TEST(DateTimeTest, StandardAndCustomText) {
  const DateTime utc(2024, 2, 29, 13, 45, 30, 123, DateTimeKind::Utc);
  // Changes the label and leaves the ticks alone, so the same moment can be formatted with and
  // without the Z.
  const DateTime plain = DateTime::SpecifyKind(utc, DateTimeKind::Unspecified);
  const Culture& en = *Culture::Find("en-US");
  const Culture& de = *Culture::Find("de-DE");
  const Culture& fr = *Culture::Find("fr-FR");
  struct Case {
    DateTime value;
    const char* format;
    const Culture* culture;
    const char* expected;
  };
  // The layouts s, u and R ignore the culture, as the German and French rows show, while a slash
  // in a custom format becomes the culture's own date separator. An empty format acts like G. A
  // single letter is a standard format, so %d is needed to get the bare day. Capital F drops
  // trailing zeros and, at midnight, the dot before them as well. On the 12-hour clock midnight is
  // 12 AM.
  const Case cases[] = {
      {utc, "o", &Invariant(), "2024-02-29T13:45:30.1230000Z"},
      {plain, "O", &Invariant(), "2024-02-29T13:45:30.1230000"},
      {utc, "s", &de, "2024-02-29T13:45:30"},
      {utc, "u", &fr, "2024-02-29 13:45:30Z"},
      {utc, "R", &de, "Thu, 29 Feb 2024 13:45:30 GMT"},
      {utc, "yyyy-MM-dd HH:mm:ss", &Invariant(), "2024-02-29 13:45:30"},
      {utc, "yyyy'-'MM'-'dd'T'HH':'mm':'ss.FFFFFFFK", &Invariant(), "2024-02-29T13:45:30.123Z"},
      {utc.Date(), "yyyy'-'MM'-'dd'T'HH':'mm':'ss.FFFFFFFK", &Invariant(), "2024-02-29T00:00:00Z"},
      {utc, "G", &Invariant(), "02/29/2024 13:45:30"},
      {utc, "", &en, "2/29/2024 1:45:30 PM"},
      {utc, "G", &de, "29.02.2024 13:45:30"},
      {utc, "G", &fr, "29/02/2024 13:45:30"},
      {utc, "d", &en, "2/29/2024"},
      {utc, "D", &en, "Thursday, February 29, 2024"},
      {utc, "D", &de, "Donnerstag, 29. Februar 2024"},
      {utc, "D", &fr, "jeudi 29 f\u00E9vrier 2024"},
      {utc, "t", &en, "1:45 PM"},
      {utc, "T", &de, "13:45:30"},
      {utc, "M", &en, "February 29"},
      {utc, "Y", &en, "February 2024"},
      {utc, "f", &Invariant(), "Thursday, 29 February 2024 13:45"},
      {utc, "ddd d MMM yy h:m:s tt t", &en, "Thu 29 Feb 24 1:45:30 PM P"},
      {utc, "yyyyy", &Invariant(), "02024"},
      {utc, "%d", &Invariant(), "29"},
      {utc, "dd/MM/yyyy", &de, "29.02.2024"},
      {utc, "HH\\h mm", &Invariant(), "13h 45"},
      {utc, "'at' H \"o'clock\"", &Invariant(), "at 13 o'clock"},
      {utc, "fff ff f FF", &Invariant(), "123 12 1 12"},
      {utc, "zzz K", &Invariant(), "+00:00 Z"},
      {DateTime::MinValue(), "o", &Invariant(), "0001-01-01T00:00:00.0000000"},
      {DateTime::MaxValue(), "o", &Invariant(), "9999-12-31T23:59:59.9999999"},
      {DateTime(1, 1, 1, 0, 0, 0), "tt h", &en, "AM 12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.ToString(c.format, *c.culture), c.expected) << c.format;
  }
  // An unknown letter, more than seven fraction digits, an open quote, and a backslash or percent
  // sign with nothing usable after it must all be refused instead of copied to the output.
  for (const char* bad : {"Q", "ffffffff", "'open", "\\", "%", "%%"}) {
    EXPECT_THROW((void)utc.ToString(bad, Invariant()), FormatError) << bad;
  }
}

TEST(DateTimeTest, DateTimesAndSpansAreCompositeArguments) {
  const DateTime when(2024, 2, 29, 13, 45, 30, DateTimeKind::Utc);
  // Only the first colon of an item separates the format, so HH:mm keeps its own. A width of 12
  // pads the seven characters of 0:05:07 with five spaces on the left.
  EXPECT_EQ(Format(Invariant(), "{0:yyyy-MM-dd} {0:HH:mm} {1} [{1,12:g}]", when, TimeSpan(0, 5, 7)),
            "2024-02-29 13:45 00:05:07 [     0:05:07]");
  // Without a format the culture decides, with the same result as G.
  EXPECT_EQ(Format(*Culture::Find("de-DE"), "{0}", when), "29.02.2024 13:45:30");
  EXPECT_THROW((void)Format(Invariant(), "{0:Q}", when), FormatError);
}

TEST(DateTimeTest, ParsesIsoTexts) {
  struct Case {
    const char* text;
    std::int64_t ticks;
    DateTimeKind kind;
  };
  const std::int64_t base = DateTime(2024, 2, 29, 13, 45, 30).Ticks();
  // A fraction is scaled to seven digits, so .5 is 5,000,000 ticks. An eighth digit rounds:
  // .12345678 gives 1,234,568. Without a suffix the kind stays Unspecified, and a date alone means
  // midnight.
  const Case cases[] = {
      {"2024-02-29T13:45:30", base, DateTimeKind::Unspecified},
      {"2024-02-29 13:45:30", base, DateTimeKind::Unspecified},
      {"2024-02-29T13:45:30Z", base, DateTimeKind::Utc},
      {"2024-02-29T13:45:30.5Z", base + 5'000'000, DateTimeKind::Utc},
      {"2024-02-29T13:45:30.1234567Z", base + 1'234'567, DateTimeKind::Utc},
      {"2024-02-29T13:45:30.12345678Z", base + 1'234'568, DateTimeKind::Utc},
      {"2024-02-29", DateTime(2024, 2, 29).Ticks(), DateTimeKind::Unspecified},
  };
  for (const Case& c : cases) {
    const auto parsed = DateTime::ParseIso8601(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->Ticks(), c.ticks) << c.text;
    EXPECT_EQ(parsed->Kind(), c.kind) << c.text;
  }
  for (const char* bad :
       {"", "2024-02-30T00:00:00", "2024-2-29", "2024-02-29T25:00:00", "2024-02-29T13:45:30Zjunk",
        "2024-02-29T13:45:30.", "2024-02-29T13:45", "0000-01-01T00:00:00",
        "9999-12-31T23:59:59-01:00", "2024-02-29T13:45:30+1:00", "2024-02-29T13:45:30+15:00",
        "2024-02-29T13:45:30+01:", "2024-02-29T13:45:30+01:0"}) {
    // Some of these are well formed but impossible. February 30 does not exist, and the last
    // second of 9999 at offset -01:00 would be an instant in the year 10000.
    EXPECT_FALSE(DateTime::ParseIso8601(bad).has_value()) << bad;
  }
}

// Central European rules written out, so the test needs no time zone database.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(DateTimeTest, LocalAndUniversalConversionFollowTheTimeZone) {
  // In this notation the sign is reversed, so CET-1 is one hour ahead of UTC. Summer time runs
  // from the last Sunday of March at 02:00, the default hour, to the last Sunday of October at
  // 03:00.
  ScopedTimeZone zone(kCentralEurope);
  const DateTime winter(2024, 1, 15, 12, 0, 0, DateTimeKind::Utc);
  const DateTime summer(2024, 7, 15, 12, 0, 0, DateTimeKind::Utc);
  EXPECT_EQ(winter.ToLocalTime(), DateTime(2024, 1, 15, 13, 0, 0));
  // The comparison above would pass with any kind, so the kind gets a check of its own.
  EXPECT_EQ(winter.ToLocalTime().Kind(), DateTimeKind::Local);
  EXPECT_EQ(summer.ToLocalTime(), DateTime(2024, 7, 15, 14, 0, 0));
  EXPECT_EQ(summer.ToLocalTime().ToString("o", Invariant()), "2024-07-15T14:00:00.0000000+02:00");
  EXPECT_EQ(summer.ToLocalTime().ToString("zz", Invariant()), "+02");
  // Unspecified is read as UTC by ToLocalTime and as local by ToUniversalTime.
  const DateTime unspecified(2024, 1, 15, 12, 0, 0);
  EXPECT_EQ(unspecified.ToLocalTime(), DateTime(2024, 1, 15, 13, 0, 0));
  EXPECT_EQ(unspecified.ToUniversalTime(), DateTime(2024, 1, 15, 11, 0, 0));
  EXPECT_EQ(winter.ToUniversalTime(), winter);
  // Skipped hour (02:00 -> 03:00 on 2024-03-31) and repeated hour (03:00 -> 02:00 on
  // 2024-10-27): both read with the standard offset.
  const DateTime skipped(2024, 3, 31, 2, 30, 0, DateTimeKind::Local);
  // 02:30 never appears on the clock that day. Less the standard hour it is 01:30 UTC, an instant
  // whose local time is 03:30.
  EXPECT_EQ(skipped.ToUniversalTime(), DateTime(2024, 3, 31, 1, 30, 0));
  const DateTime repeated(2024, 10, 27, 2, 30, 0, DateTimeKind::Local);
  // The standard offset picks the second 02:30 of that night. The first one was at 00:30 UTC.
  EXPECT_EQ(repeated.ToUniversalTime(), DateTime(2024, 10, 27, 1, 30, 0));

  // Every quarter hour across both transitions survives UTC -> local -> UTC.
  for (DateTime t(2024, 3, 30, 0, 0, 0, DateTimeKind::Utc); t < DateTime(2024, 4, 1);
       t = t.AddMinutes(15)) {
    ASSERT_EQ(t.ToLocalTime().ToUniversalTime(), t) << t.ToString("o", Invariant());
  }
  // Also through the repeated hour: a local time made from an instant keeps which of the two
  // occurrences it is, while the same wall time written by hand reads as the later one.
  for (DateTime t(2024, 10, 26, 0, 0, 0, DateTimeKind::Utc); t < DateTime(2024, 10, 28);
       t = t.AddMinutes(15)) {
    ASSERT_EQ(t.ToLocalTime().ToUniversalTime(), t) << t.ToString("o", Invariant());
    // The clocks go back at 01:00 UTC, so the first pass through 02:00 to 03:00 local time fills
    // the UTC hour from 00:00 to 01:00.
    const bool in_first_occurrence =
        t >= DateTime(2024, 10, 27, 0, 0, 0) && t < DateTime(2024, 10, 27, 1, 0, 0);
    // Rebuilding from the bare ticks drops the note of which occurrence it was. For 00:30 UTC the
    // wall time is 02:30, which then reads as 01:30 UTC, one hour later than the start.
    const DateTime wallTime(t.ToLocalTime().Ticks(), DateTimeKind::Local);
    ASSERT_EQ(wallTime.ToUniversalTime(), in_first_occurrence ? t.AddHours(1) : t)
        << t.ToString("o", Invariant());
  }

  // Parsed offsets become local time.
  for (const char* text :
       {"2024-07-15T12:00:00+00:00", "2024-07-15T10:30:00-0130", "2024-07-15T17:00:00+05"}) {
    const auto parsed = DateTime::ParseIso8601(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    // The three texts name the same instant, 12:00 UTC: 10:30 plus 1:30, and 17:00 less 5:00. They
    // also cover the three ways to write an offset, with a colon, without one, and with hours
    // only.
    EXPECT_EQ(*parsed, DateTime(2024, 7, 15, 14, 0, 0)) << text;
    EXPECT_EQ(parsed->Kind(), DateTimeKind::Local) << text;
  }
}

// New York's clocks go back at 06:00 UTC on 2024-11-03 (02:00 EDT becomes 01:00 EST): 01:00 to
// 02:00 local time occurs twice, and each instant keeps the offset that was in force.
TEST(DateTimeTest, TheRepeatedHourShowsTheOffsetInForceAtTheInstant) {
  // Five hours behind UTC, with summer time from the second Sunday of March to the first Sunday of
  // November, changing at the default hour of 02:00.
  ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  struct Case {
    DateTime utc;
    const char* roundTrip;
    const char* offset;
  };
  // The rows for 05:30 and 06:30 UTC show the same wall time, 01:30, and differ only in the
  // offset. The first and last rows lie outside the repeated hour, where the wall time alone is
  // enough.
  const Case cases[] = {
      {DateTime(2024, 11, 3, 4, 59, 0, DateTimeKind::Utc), "2024-11-03T00:59:00.0000000-04:00",
       "-04:00"},
      {DateTime(2024, 11, 3, 5, 0, 0, DateTimeKind::Utc), "2024-11-03T01:00:00.0000000-04:00",
       "-04:00"},
      {DateTime(2024, 11, 3, 5, 30, 0, DateTimeKind::Utc), "2024-11-03T01:30:00.0000000-04:00",
       "-04:00"},
      {DateTime(2024, 11, 3, 5, 59, 59, DateTimeKind::Utc), "2024-11-03T01:59:59.0000000-04:00",
       "-04:00"},
      {DateTime(2024, 11, 3, 6, 0, 0, DateTimeKind::Utc), "2024-11-03T01:00:00.0000000-05:00",
       "-05:00"},
      {DateTime(2024, 11, 3, 6, 30, 0, DateTimeKind::Utc), "2024-11-03T01:30:00.0000000-05:00",
       "-05:00"},
      {DateTime(2024, 11, 3, 7, 0, 0, DateTimeKind::Utc), "2024-11-03T02:00:00.0000000-05:00",
       "-05:00"},
  };
  for (const Case& c : cases) {
    const DateTime local = c.utc.ToLocalTime();
    const std::string what = c.utc.ToString("o", Invariant());
    EXPECT_EQ(local.ToString("o", Invariant()), c.roundTrip) << what;
    EXPECT_EQ(local.ToString("zzz", Invariant()), c.offset) << what;
    // HH:mm:ss takes eight characters, so what follows is the output of K alone.
    EXPECT_EQ(local.ToString("HH:mm:ssK", Invariant()).substr(8), c.offset) << what;
    // Works inside the repeated hour only because ToLocalTime keeps the occurrence with the value.
    // The wall time alone could not lead back to both instants.
    EXPECT_EQ(local.ToUniversalTime(), c.utc) << what;
    EXPECT_EQ(local.ToUnixTimeSeconds(), c.utc.ToUnixTimeSeconds()) << what;
    // What is made anew from the wall time no longer knows the instant.
    EXPECT_EQ(local.AddTicks(0).ToString("zzz", Invariant()),
              c.utc < DateTime(2024, 11, 3, 5, 0, 0) ? "-04:00" : "-05:00")
        << what;
  }
  // A round trip through text keeps the instant too.
  const DateTime first(2024, 11, 3, 5, 30, 0, DateTimeKind::Utc);
  // The text carries -04:00, and that offset tells the parser which of the two 01:30 is meant.
  const auto parsed = DateTime::ParseIso8601(first.ToLocalTime().ToString("o", Invariant()));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->ToUniversalTime(), first);
}

TEST(DateTimeTest, ConversionClampsAtTheEndsOfTheRange) {
  {
    ScopedTimeZone zone("EST5");
    // Five hours before tick 0 cannot be represented. Conversion stops at the end of the range
    // here, whereas the Add methods throw.
    EXPECT_EQ(DateTime(0, DateTimeKind::Utc).ToLocalTime().Ticks(), 0);
    // 03:00 less five hours falls two hours before the start, so a value merely near the end is
    // clamped as well.
    EXPECT_EQ(DateTime(1, 1, 1, 3, 0, 0, DateTimeKind::Utc).ToLocalTime().Ticks(), 0);
    // MaxValue has no kind and is read as local, so the zone would push it five hours past the
    // end.
    EXPECT_EQ(DateTime::MaxValue().ToUniversalTime().Ticks(), DateTime::MaxTicks);
  }
  {
    ScopedTimeZone zone("JST-9");
    // Marked as UTC first, because the nine hours are to be added on the way to local time.
    EXPECT_EQ(DateTime::SpecifyKind(DateTime::MaxValue(), DateTimeKind::Utc).ToLocalTime().Ticks(),
              DateTime::MaxTicks);
    // The opposite direction: nine hours are taken off tick 0 and the result stops at 0.
    EXPECT_EQ(DateTime(0, DateTimeKind::Local).ToUniversalTime().Ticks(), 0);
    // In the same zone a date well inside the range still gets its full nine hours.
    EXPECT_EQ(DateTime(2024, 1, 1, 0, 0, 0, DateTimeKind::Utc).ToLocalTime().Hour(), 9);
  }
}

TEST(DateTimeTest, OlsonZoneNamesWork) {
  // Unlike the rule strings above, a zone name needs the system's time zone database. Noon UTC is
  // 07:00 in winter and 08:00 in summer, so both offsets are exercised.
  ScopedTimeZone zone("America/New_York");
  EXPECT_EQ(DateTime(2024, 1, 15, 12, 0, 0, DateTimeKind::Utc).ToLocalTime().Hour(), 7);
  EXPECT_EQ(DateTime(2024, 7, 15, 12, 0, 0, DateTimeKind::Utc).ToLocalTime().Hour(), 8);
}

TEST(DateTimeTest, ClockOverrideAndSystemClock) {
  const DateTime fixed(2030, 5, 6, 7, 8, 9, DateTimeKind::Utc);
  {
    // UtcNow and Now both follow the override until this block ends.
    ScopedClockOverride clock(fixed);
    EXPECT_EQ(DateTime::UtcNow(), fixed);
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    ScopedTimeZone zone("JST-9");
    // 07:08:09 UTC plus nine hours, so Now is derived from the overridden clock through the zone
    // in force.
    EXPECT_EQ(DateTime::Now(), DateTime(2030, 5, 6, 16, 8, 9));
    EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
  }
  // The override has ended by now, so UtcNow must be back on the system clock.
  const auto system_seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  // The two clock readings are taken one after the other, so five seconds are allowed between
  // them.
  EXPECT_NEAR(static_cast<double>(DateTime::UtcNow().ToUnixTimeSeconds()),
              static_cast<double>(system_seconds), 5.0);
}

}  // namespace
}  // namespace velmora::platform
