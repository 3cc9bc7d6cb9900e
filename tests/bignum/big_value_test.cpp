#include "bignum/big_value.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/format/culture.h"

namespace velmora {

void PrintTo(const BigValue& v, std::ostream* os) {
  *os << "(" << v.coreValue << ", " << v.coreExponent << ")";
}

namespace {

using platform::Culture;
using platform::ScopedCulture;

constexpr int32_t kMaxExponent = std::numeric_limits<int32_t>::max();

BigValue Core(double value, int32_t exponent) {
  return BigValue::FromCore(value, exponent);
}

// Field-wise comparison with a few ulps of slack on the mantissa.
void ExpectCore(const BigValue& actual, double value, int32_t exponent, std::string_view what) {
  EXPECT_DOUBLE_EQ(actual.coreValue, value) << what;
  EXPECT_EQ(actual.coreExponent, exponent) << what;
}

TEST(BigValueTest, NormalisingSetter) {
  struct Case {
    std::string_view what;
    BigValue start;
    double written;
    double value;
    int32_t exponent;
  };
  const Case cases[] = {
      {"large", BigValue(), 1234567, 1.234567, 6},
      {"below one", BigValue(), 0.5, 0.5, 0},
      {"negative", BigValue(), -2000000, -2000000, 0},
      {"just below a unit", BigValue(), 999, 999, 0},
      {"a unit", BigValue(), 1000, 1, 3},
      {"zero", BigValue(), 0, 0, 0},
      {"keeps the exponent", Core(5, 3), 7, 7, 3},
      {"small into a high exponent", Core(5, 6), 0.5, 500, 3},
      {"zero into a high exponent", Core(5, 6), 0, 0, 0},
      {"off the grid", Core(1, 4), 5, 50, 3},
      {"negative exponent", Core(0, -4), 5, 0.0005, 0},
  };
  for (const Case& c : cases) {
    BigValue v = c.start;
    v.Value(c.written);
    ExpectCore(v, c.value, c.exponent, c.what);
    EXPECT_LT(BigValue::Safety(), 100) << c.what;
  }
  ExpectCore(BigValue(1234567.0), 1.234567, 6, "implicit conversion");
  BigValue alias;
  alias.value(2500);
  ExpectCore(alias, 2.5, 3, "lower-case alias");
}

TEST(BigValueTest, StepGuardStopsARunawayPass) {
  BigValue v(1e308);
  EXPECT_EQ(BigValue::Safety(), 100);
  ExpectCore(v, 1e8, 300, "stopped after 100 steps");
  EXPECT_DOUBLE_EQ(v.ToDouble(), 1e308);  // still the same number
  BigValue fine(1e290);
  EXPECT_LT(BigValue::Safety(), 100);
  ExpectCore(fine, 100, 288, "96 steps are within the guard");
}

TEST(BigValueTest, ValueReadRegenerates) {
  BigValue v = Core(5, 4);
  EXPECT_EQ(v.Value(), 50);
  ExpectCore(v, 50, 3, "read lowered the exponent");
  BigValue negative = Core(5, -1);
  negative.Regenerate();
  ExpectCore(negative, 500, -3, "toward minus infinity");
  BigValue safe = Core(5, 4);
  safe.MakeSafe();
  ExpectCore(safe, 50, 3, "make safe");
  BigValue copied;
  copied.SetValue(Core(25, 7));
  ExpectCore(copied, 250, 6, "set value regenerates only");
}

TEST(BigValueTest, AdditionAndSubtraction) {
  struct Case {
    std::string_view what;
    BigValue result;
    double value;
    int32_t exponent;
  };
  const Case cases[] = {
      {"(5,3) + (250,0)", Core(5, 3) + Core(250, 0), 5.25, 3},
      {"(250,0) + (5,3)", Core(250, 0) + Core(5, 3), 5.25, 3},
      {"(999,0) + (1,0)", Core(999, 0) + Core(1, 0), 1, 3},
      {"(1,6) + (1,3)", Core(1, 6) + Core(1, 3), 1.001, 6},
      {"(1,3) - (1,0)", Core(1, 3) - Core(1, 0), 999, 0},
      {"(1,3) - (2,3)", Core(1, 3) - Core(2, 3), -1000, 0},
      {"(1,6) - (1,3)", Core(1, 6) - Core(1, 3), 999, 3},
      {"(2,3) - (2,3)", Core(2, 3) - Core(2, 3), 0, 0},
      {"(1,300) + (1,0)", Core(1, 300) + Core(1, 0), 1, 300},
  };
  for (const Case& c : cases) ExpectCore(c.result, c.value, c.exponent, c.what);

  const BigValue a = Core(5, 3);
  const BigValue b = Core(250, 0);
  (void)(a + b);
  ExpectCore(a, 5, 3, "operands unchanged");
  ExpectCore(b, 250, 0, "operands unchanged");
}

TEST(BigValueTest, AlignmentPastTheGuardKeepsTheMagnitude) {
  // 300 decades between the operands: the step guard stops the alignment at 100 steps, and the
  // rest of the scaling must still be applied.
  // (Stopping the scaling at 100 decades would give about -1e100 and -1e200 here.)
  const auto near = [](double actual, double expected) {
    return std::fabs(actual - expected) <= 1e-12 * std::fabs(expected);
  };
  EXPECT_PRED2(near, (Core(5, 0) - Core(1, 300)).ToDouble(), -1e300);
  EXPECT_PRED2(near, (Core(1, 300) + Core(-1e200, 0)).ToDouble(), 1e300);
  EXPECT_PRED2(near, (Core(-1e200, 0) + Core(1, 300)).ToDouble(), 1e300);
}

TEST(BigValueTest, MultiplicationAndDivision) {
  ExpectCore(Core(2, 3) * Core(3, 3), 6, 6, "(2,3) * (3,3)");
  ExpectCore(Core(500, 0) * Core(4, 0), 2, 3, "(500,0) * (4,0)");
  ExpectCore(Core(5, 3) / Core(2, 0), 2.5, 3, "(5,3) / (2,0)");
  ExpectCore(Core(1, 3) / Core(4, 3), 0.25, 0, "(1,3) / (4,3)");
  ExpectCore(Core(1, 3) / Core(0, 5), 1, 3, "division by a zero mantissa");
  ExpectCore(Core(1500, 0) / Core(0, 0), 1.5, 3, "division by zero still normalises");

  // The exponent saturates instead of wrapping into a tiny number.
  const BigValue huge = BigValue::MaxValue() * Core(1, 300);
  EXPECT_GT(huge.coreExponent, kMaxExponent - 3);
  EXPECT_GT(huge, Core(1, 300));
}

TEST(BigValueTest, EqualityIsFieldByFieldOrderingIsByMagnitude) {
  const BigValue thousand = Core(1000, 0);
  const BigValue unit = Core(1, 3);
  EXPECT_FALSE(thousand == unit);
  EXPECT_TRUE(thousand != unit);
  EXPECT_FALSE(thousand < unit);
  EXPECT_FALSE(thousand > unit);
  EXPECT_FALSE(thousand <= unit);
  EXPECT_EQ(thousand.CompareTo(unit), 1);  // neither less nor equal

  struct Case {
    BigValue smaller;
    BigValue larger;
  };
  const Case cases[] = {
      {Core(999, 0), Core(1, 3)},  {Core(999, 3), Core(1, 6)},     {Core(5, 3), Core(6, 3)},
      {Core(-5, 0), Core(1, 0)},   {Core(0.5, 0), Core(1, 0)},     {Core(1500, 0), Core(2, 3)},
      {Core(-1e6, 0), Core(0, 0)}, {Core(1, 120), Core(1e150, 0)},  // reduced past the guard
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.smaller < c.larger) << ::testing::PrintToString(c.smaller);
    EXPECT_TRUE(c.larger > c.smaller) << ::testing::PrintToString(c.smaller);
    EXPECT_TRUE(c.smaller <= c.larger);
    EXPECT_TRUE(c.larger >= c.smaller);
    EXPECT_FALSE(c.larger < c.smaller);
    EXPECT_EQ(c.smaller.CompareTo(c.larger), -1);
    EXPECT_EQ(c.larger.CompareTo(c.smaller), 1);
    EXPECT_EQ(BigValue::Min(c.smaller, c.larger), c.smaller);
    EXPECT_EQ(BigValue::Max(c.larger, c.smaller), c.larger);
  }
  EXPECT_TRUE(unit <= Core(1, 3));
  EXPECT_EQ(unit.CompareTo(Core(1, 3)), 0);
}

TEST(BigValueTest, EqualsAndHash) {
  EXPECT_TRUE(Core(1, 3).Equals(Core(1, 3)));
  EXPECT_FALSE(Core(1, 3).Equals(nullptr));
  const BigValue zero = Core(0.0, 0);
  const BigValue negativeZero = Core(-0.0, 0);
  EXPECT_TRUE(zero.Equals(&negativeZero));
  EXPECT_EQ(zero.GetHashCode(), negativeZero.GetHashCode());
  EXPECT_EQ(std::hash<BigValue>{}(Core(2.5, 6)), Core(2.5, 6).GetHashCode());
}

TEST(BigValueTest, PowAndMaxValue) {
  ExpectCore(BigValue::Pow(Core(2, 0), 10), 1.024, 3, "2^10");
  ExpectCore(BigValue::Pow(Core(2, 0), -1), 0.5, 0, "2^-1");
  ExpectCore(BigValue::Pow(Core(10, 3), 3), 1, 12, "(10,3)^3");
  ExpectCore(BigValue::Pow(Core(7, 3), 0), 1, 0, "x^0");
  ExpectCore(BigValue::Pow(Core(1500, 0), 1), 1500, 0, "x^1 is x as it is");
  ExpectCore(BigValue::Pow(Core(1, 3), -2), 1e-6, 0, "below one stays at exponent 0");
  ExpectCore(BigValue::MaxValue(), 1, kMaxExponent, "max");
}

TEST(BigValueTest, Lerp) {
  ExpectCore(BigValue::Lerp(BigValue(), Core(1, 3), 0.5f), 500, 0, "halfway to 1000");
  ExpectCore(BigValue::Lerp(Core(1, 3), Core(3, 3), 0.25f), 1.5, 3, "a quarter");
  ExpectCore(BigValue::Lerp(Core(1500, 0), Core(3, 3), 0.0f), 1500, 0, "t = 0 is a as it is");
  ExpectCore(BigValue::Lerp(Core(1, 3), Core(3000, 0), 1.5f), 3000, 0, "t >= 1 is b as it is");
}

TEST(BigValueTest, CeilAndFloorAtExponentZeroOnly) {
  ExpectCore(Core(2.3, 0).Ceiled(), 3, 0, "ceil");
  ExpectCore(Core(2.3, 0).Floored(), 2, 0, "floor");
  ExpectCore(Core(-2.3, 0).Ceiled(), -2, 0, "ceil negative");
  ExpectCore(Core(-2.3, 0).Floored(), -3, 0, "floor negative");
  ExpectCore(Core(2.3, 3).Ceiled(), 2.3, 3, "other exponents unchanged");
  ExpectCore(Core(-1e12, 0).Floored(), std::numeric_limits<int32_t>::min(), 0, "saturates");
  BigValue v = Core(7.5, 0);
  const BigValue copy = v.Floored();
  ExpectCore(v, 7.5, 0, "the copy form leaves the original");
  v.Ceil();
  ExpectCore(v, 8, 0, "in place");
  ExpectCore(copy, 7, 0, "copy");
}

TEST(BigValueTest, Conversions) {
  const BigValue v = Core(1.5, 3);
  EXPECT_EQ(v.ToDouble(), 1500.0);
  EXPECT_EQ(v.ToFloat(), 1500.0f);
  EXPECT_EQ(v.ToInt(), 1500);
  EXPECT_EQ(v.ToLong(), 1500);
  EXPECT_EQ(Core(-2.7, 0).ToInt(), -2);
  EXPECT_EQ(Core(1, 18).ToLong(), 1000000000000000000);
  EXPECT_EQ(Core(1, 300).ToInt(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Core(-1, 300).ToLong(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Core(1, 300).ToFloat(), std::numeric_limits<float>::infinity());
}

TEST(BigValueTest, DisplayTextsInTwoCultures) {
  struct Case {
    std::string_view what;
    std::function<std::string()> text;
    std::string_view invariant;
    std::string_view german;
  };
  const Case cases[] = {
      {"(123.456,6)", [] { return Core(123.456, 6).ValueString(); }, "123.45M", "123,45M"},
      {"(999.999,3)", [] { return Core(999.999, 3).ValueString(); }, "999.99K", "999,99K"},
      {"(5,3)", [] { return Core(5, 3).ValueString(); }, "5.00K", "5,00K"},
      {"(1234.5,0)", [] { return Core(1234.5, 0).ValueString(); }, "1,235", "1.235"},
      {"(-2000000,0)", [] { return BigValue(-2000000.0).ValueString(); }, "-2,000,000",
       "-2.000.000"},
      {"max", [] { return BigValue::MaxValue().ValueString(); }, "1.00.INF", "1,00.INF"},
      {"decimal (12.5,0)", [] { return Core(12.5, 0).ValueStringDecimal(); }, "12.50", "12,50"},
      {"decimal (150,0)", [] { return Core(150, 0).ValueStringDecimal(); }, "150", "150"},
      {"decimal (5,3)", [] { return Core(5, 3).ValueStringDecimal(); }, "5.00K", "5,00K"},
      {"whole (1.5,3)", [] { return Core(1.5, 3).ValueStringNonTruncated(6); }, "1,500", "1.500"},
      {"whole (1.5,6)", [] { return Core(1.5, 6).ValueStringNonTruncated(6); }, "1.50M", "1,50M"},
      {"whole (999,0)", [] { return Core(999, 0).ValueStringNonTruncated(6); }, "999", "999"},
      {"letters 1234", [] { return BigValue(1234.0).GetSimpleExponent(); }, "1.234 K", "1.234 K"},
      {"letters (999,0)", [] { return Core(999, 0).GetSimpleExponent(); }, "999", "999"},
      {"letters (12.3456,0)", [] { return Core(12.3456, 0).GetSimpleExponent(); }, "12.34",
       "12.34"},
      {"letters (1,15)", [] { return Core(1, 15).GetSimpleExponent(); }, "1 a", "1 a"},
      {"letters (2.5,16)", [] { return Core(2.5, 16).GetSimpleExponent(); }, "25 a", "25 a"},
  };
  for (const Case& c : cases) {
    {
      ScopedCulture scoped(Culture::Invariant());
      EXPECT_EQ(c.text(), c.invariant) << c.what;
    }
    {
      ScopedCulture scoped("de-DE");
      EXPECT_EQ(c.text(), c.german) << c.what;
    }
  }
}

}  // namespace
}  // namespace velmora
