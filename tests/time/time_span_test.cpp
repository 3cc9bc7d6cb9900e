/*
 * Checks how time spans are stored as 100 ns ticks and how they are turned into text. The first
 * tests build TimeSpanSerializable from seconds, minutes and TimeSpan values and compare the
 * ticks. The later ones run TimeFormatter under a fixed culture, first with its default patterns
 * and then with edited ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/errors/errors.h"
#include "platform/format/culture.h"
#include "time/time_formatter.h"
#include "time/time_span_serializable.h"

namespace velmora {
namespace {

using platform::TimeSpan;

TEST(TimeSpanSerializableTest, SecondsAreTakenToTheNearestMillisecond) {
  struct Case {
    double seconds;
    std::int64_t ticks;
  };
  // A millisecond is 10,000 ticks, and halves round away from zero: 0.0005 s gives 10,000 and
  // -0.0005 s gives -10,000, while 0.0004 s gives 0.
  const Case cases[] = {
      {0.0, 0},          {0.0004, 0},          {0.0006, 10'000},
      {0.0005, 10'000},  {-0.0005, -10'000},   {-0.0004, 0},
      {1.5, 15'000'000}, {-2.25, -22'500'000}, {86'400.0, 864'000'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeSpanSerializable(c.seconds).ticks, c.ticks) << c.seconds << " s";
  }
}

TEST(TimeSpanSerializableTest, IntegerArgumentMeansMinutes) {
  // The argument's type picks the unit: 2 as an int32 is 2 x 60 x 10,000,000 ticks, but 2.0 is two
  // seconds.
  EXPECT_EQ(TimeSpanSerializable(std::int32_t{2}).ticks, 1'200'000'000);
  EXPECT_EQ(TimeSpanSerializable(2.0).ticks, 20'000'000);  // the double form is seconds
  // The product is taken in 64 bits, so every int32 fits.
  EXPECT_EQ(TimeSpanSerializable(std::numeric_limits<std::int32_t>::min()).ticks,
            std::int64_t{std::numeric_limits<std::int32_t>::min()} * 600'000'000);
  EXPECT_EQ(TimeSpanSerializable().ticks, 0);
}

TEST(TimeSpanSerializableTest, UnrepresentableSecondsAreErrors) {
  // NaN is an invalid argument, whereas values too large for the tick count, infinity included,
  // are overflows.
  EXPECT_THROW(TimeSpanSerializable(std::nan("")), platform::ArgumentError);
  EXPECT_THROW(TimeSpanSerializable(1e300), platform::OverflowError);
  EXPECT_THROW(TimeSpanSerializable(-std::numeric_limits<double>::infinity()),
               platform::OverflowError);
}

TEST(TimeSpanSerializableTest, ConvertsToAndFromDurationsAndReportsSeconds) {
  const TimeSpan span(1, 2, 3, 4, 5);
  const TimeSpanSerializable stored = span;
  EXPECT_EQ(stored.ticks, span.Ticks());
  const TimeSpan back = stored;
  EXPECT_EQ(back, span);

  TimeSpanSerializable edited;
  edited.SetSpan(TimeSpan::FromTicks(15'000'000));
  EXPECT_EQ(edited.Span().Ticks(), 15'000'000);
  EXPECT_FLOAT_EQ(edited.Seconds(), 1.5f);
  // Writing the field directly is enough for Seconds() to follow, with -5,000,000 / 10,000,000 =
  // -0.5.
  edited.ticks = -5'000'000;
  EXPECT_FLOAT_EQ(edited.Seconds(), -0.5f);
}

class TimeFormatterTest : public ::testing::Test {
 protected:
  // Holds the culture for the whole test, so the expected decimal points do not depend on the
  // machine's settings.
  platform::ScopedCulture culture_{platform::Culture::Invariant()};
  TimeFormatter formatter_;
};

TEST_F(TimeFormatterTest, DefaultPatternsPickedBySize) {
  struct Case {
    const char* name;
    TimeSpan span;
    const char* text;
  };
  // A nonzero day part selects days and shows that whole part, so -36 h gives "-1 days". Otherwise
  // a nonzero hour part selects total hours, rounded: 23 h 59 min stays "24 hours". Anything
  // shorter shows minutes and seconds, with the seconds cut, not rounded.
  const Case cases[] = {
      {"2 d 5 h", TimeSpan(2, 5, 0, 0), "2 days"},
      {"5 h 30 min: 5.5 rounds up", TimeSpan(5, 30, 0), "6 hours"},
      {"2 h 30 min: halves go away from zero", TimeSpan(2, 30, 0), "3 hours"},
      {"exactly 1 h", TimeSpan(1, 0, 0), "1 hours"},
      {"75 min", TimeSpan(0, 75, 0), "1 hours"},
      {"23 h 59 min", TimeSpan(23, 59, 0), "24 hours"},
      {"12 min 5 s", TimeSpan(0, 12, 5), "12:05"},
      {"59 min 59.9 s", TimeSpan::FromTicks(35'999'000'000), "59:59"},
      {"zero", TimeSpan(), "0:00"},
      {"-3 d", TimeSpan(-3, 0, 0, 0), "-3 days"},
      {"-1 d 12 h: day part -1", TimeSpan::FromTicks(-1'296'000'000'000), "-1 days"},
      {"-90 min", TimeSpan(0, -90, 0), "-2 hours"},
      {"-30 s", TimeSpan(0, 0, -30), "0:-30"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatter_.Format(c.span), c.text) << c.name;
}

TEST_F(TimeFormatterTest, EditedPatternsSeeAllSixValues) {
  // The values are, in order, days, hour part, total hours, minute part, total minutes and second
  // part.
  formatter_.formatDays = "{0}|{1}|{2:0.00}|{3}|{4:0.0}|{5}";
  // 1 d 2 h 3 min 4 s: total hours 26.0511, total minutes 1563.0667.
  EXPECT_EQ(formatter_.Format(TimeSpan(1, 2, 3, 4)), "1|2|26.05|3|1563.1|4");

  formatter_.formatHours = "{2:0.0} h";
  // The culture passed here overrides the fixture's, hence the decimal comma.
  EXPECT_EQ(formatter_.Format(TimeSpan(5, 30, 0), *platform::Culture::Find("de-DE")), "5,5 h");

  // Index 6 is one past the last value. The error comes when a span of 1 s selects this pattern,
  // not when the pattern is assigned.
  formatter_.formatSeconds = "{6}";
  EXPECT_THROW((void)formatter_.Format(TimeSpan(0, 0, 1)), platform::FormatError);
}

}  // namespace
}  // namespace velmora
