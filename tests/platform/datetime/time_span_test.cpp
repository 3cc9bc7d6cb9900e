/*
 * Checks TimeSpan, a signed 64-bit count of ticks of 100 nanoseconds, through its components,
 * totals, conversions from double, arithmetic and text. Most expected values are literals, and the
 * extreme spans recur because the negative end reaches one tick further than the positive end. The
 * constructor's meaning depends on the number of arguments: one is ticks, three are hours, minutes
 * and seconds, four put days first, and five add milliseconds.
 */
#include "platform/datetime/time_span.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/errors/errors.h"

namespace velmora::platform {
namespace {

TEST(TimeSpanTest, ComponentsTotalsAndText) {
  struct Case {
    TimeSpan span;
    int days, hours, minutes, seconds, milliseconds;
    const char* c;
    const char* g;
    const char* big_g;
  };
  // Components of a negative span all carry the sign: minus 36 hours is -1 day and -12 hours. The
  // default text shows a fraction only when there is one, then with seven digits; "g" trims its
  // zeros, and "G" prints every part. MinValue cannot be negated in 64 bits, so its text needs its
  // own handling of the magnitude.
  const Case cases[] = {
      {TimeSpan(), 0, 0, 0, 0, 0, "00:00:00", "0:00:00", "0:00:00:00.0000000"},
      {TimeSpan(1, 2, 3, 4, 500), 1, 2, 3, 4, 500, "1.02:03:04.5000000", "1:2:03:04.5",
       "1:02:03:04.5000000"},
      {-TimeSpan(1, 12, 0, 0, 0), -1, -12, 0, 0, 0, "-1.12:00:00", "-1:12:00:00",
       "-1:12:00:00.0000000"},
      {TimeSpan(0, 0, -30), 0, 0, 0, -30, 0, "-00:00:30", "-0:00:30", "-0:00:00:30.0000000"},
      {TimeSpan(1), 0, 0, 0, 0, 0, "00:00:00.0000001", "0:00:00.0000001", "0:00:00:00.0000001"},
      {TimeSpan::MaxValue(), 10675199, 2, 48, 5, 477, "10675199.02:48:05.4775807",
       "10675199:2:48:05.4775807", "10675199:02:48:05.4775807"},
      {TimeSpan::MinValue(), -10675199, -2, -48, -5, -477, "-10675199.02:48:05.4775808",
       "-10675199:2:48:05.4775808", "-10675199:02:48:05.4775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.span.Days(), c.days) << c.c;
    EXPECT_EQ(c.span.Hours(), c.hours) << c.c;
    EXPECT_EQ(c.span.Minutes(), c.minutes) << c.c;
    EXPECT_EQ(c.span.Seconds(), c.seconds) << c.c;
    EXPECT_EQ(c.span.Milliseconds(), c.milliseconds) << c.c;
    EXPECT_EQ(c.span.ToString(), c.c);
    EXPECT_EQ(c.span.ToString("g", Culture::Invariant()), c.g);
    EXPECT_EQ(c.span.ToString("G", Culture::Invariant()), c.big_g);
  }
  // Only the decimal mark follows the culture; the colons stay.
  EXPECT_EQ(TimeSpan(1, 2, 3, 4, 500).ToString("g", *Culture::Find("de-DE")), "1:2:03:04,5");
  EXPECT_DOUBLE_EQ(TimeSpan(5, 30, 0).TotalHours(), 5.5);
  // Totals express the whole span in one unit, so 75 minutes is 1.25 hours, while the components
  // would be 1 and 15.
  EXPECT_DOUBLE_EQ(TimeSpan(0, 75, 0).TotalHours(), 1.25);
  EXPECT_DOUBLE_EQ(TimeSpan(15'000'000).TotalSeconds(), 1.5);
  EXPECT_DOUBLE_EQ(TimeSpan(-3, 0, 0, 0).TotalDays(), -3.0);
  EXPECT_DOUBLE_EQ(TimeSpan(0, 1, 30).TotalMinutes(), 1.5);
  EXPECT_DOUBLE_EQ(TimeSpan(0, 0, 2).TotalMilliseconds(), 2000.0);
}

TEST(TimeSpanTest, FromDoublesRoundToTheNearestTick) {
  EXPECT_EQ(TimeSpan::FromSeconds(1.5).Ticks(), 15'000'000);
  EXPECT_EQ(TimeSpan::FromSeconds(0.0004).Ticks(), 4'000);
  // Half a tick rounds away from zero, so the negative input on the next line gives -1 and not 0.
  EXPECT_EQ(TimeSpan::FromSeconds(0.00000005).Ticks(), 1);
  EXPECT_EQ(TimeSpan::FromSeconds(-0.00000005).Ticks(), -1);
  EXPECT_EQ(TimeSpan::FromMinutes(90).Ticks(), 90 * TimeSpan::TicksPerMinute);
  EXPECT_EQ(TimeSpan::FromHours(-1.5), -TimeSpan(1, 30, 0));
  EXPECT_EQ(TimeSpan::FromDays(2), TimeSpan(2, 0, 0, 0));
  EXPECT_EQ(TimeSpan::FromMilliseconds(1.25).Ticks(), 12'500);
  // NaN has no place in any range and is an argument error, whereas infinity counts as overflow.
  EXPECT_THROW((void)TimeSpan::FromSeconds(std::nan("")), ArgumentError);
  EXPECT_THROW((void)TimeSpan::FromDays(1e300), OverflowError);
  // The range ends a little beyond 10,675,199 days, so one more whole day does not fit.
  EXPECT_THROW((void)TimeSpan::FromDays(-10675200), OverflowError);
  EXPECT_THROW((void)TimeSpan::FromSeconds(INFINITY), OverflowError);
}

TEST(TimeSpanTest, OverflowIsReported) {
  EXPECT_THROW((void)(TimeSpan::MaxValue() + TimeSpan(1)), OverflowError);
  EXPECT_THROW((void)(TimeSpan::MinValue() - TimeSpan(1)), OverflowError);
  // The magnitude of MinValue is one tick more than MaxValue, so neither Duration nor negation can
  // represent it.
  EXPECT_THROW((void)TimeSpan::MinValue().Duration(), OverflowError);
  EXPECT_THROW((void)-TimeSpan::MinValue(), OverflowError);
  // Components that are too large give a different error type from overflowing arithmetic.
  EXPECT_THROW(TimeSpan(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX),
               ArgumentOutOfRangeError);
  EXPECT_EQ(TimeSpan(-5).Duration(), TimeSpan(5));
  EXPECT_EQ(TimeSpan(1, 0, 0) + TimeSpan(0, 30, 0), TimeSpan(1, 30, 0));
  EXPECT_LT(TimeSpan(1), TimeSpan(2));
}

TEST(TimeSpanTest, CustomFormats) {
  const TimeSpan span(3, 4, 5, 6, 789);
  struct Case {
    const char* format;
    const char* expected;
  };
  // Literal characters must be escaped or quoted. Fraction digits are cut, not rounded: 789
  // milliseconds with "ff" gives 78.
  const Case cases[] = {
      {"hh\\:mm\\:ss", "04:05:06"}, {"%h", "4"},
      {"d\\.hh", "3.04"},           {"dddd' days'", "0003 days"},
      {"m\"m \"s\"s\"", "5m 6s"},   {"ss\\.fff", "06.789"},
      {"ss\\.FFFFFFF", "06.789"},   {"ff", "78"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(span.ToString(c.format, Culture::Invariant()), c.expected) << c.format;
    // Custom formats print no sign, so a span and its negation give the same text.
    EXPECT_EQ((-span).ToString(c.format, Culture::Invariant()), c.expected) << c.format;
  }
  // With a zero fraction the F digits vanish, but the escaped point is a literal and stays.
  EXPECT_EQ(TimeSpan(0, 0, 1).ToString("s\\.FFF", Culture::Invariant()), "1.");
}

TEST(TimeSpanTest, UnknownFormatsAreFormatErrors) {
  // Includes an unescaped colon and space, which are accepted in date formats but not here, and
  // letters repeated beyond their limit.
  for (const char* bad :
       {"x", "cc", "hh:mm", "h m", "hhh", "ffffffff", "'open", "\\", "%", "ddddddddd"}) {
    EXPECT_THROW((void)TimeSpan(1).ToString(bad, Culture::Invariant()), FormatError) << bad;
  }
  EXPECT_EQ(TimeSpan(1, 0, 0).ToString("", Culture::Invariant()), "01:00:00");
}

}  // namespace
}  // namespace velmora::platform
