/*
 * Checks Decimal, a sign, a 96-bit mantissa and a scale of up to 28 decimal places, against
 * literal texts. Results are mostly compared through ToString, because equality ignores the scale
 * and would not notice a lost or added trailing zero. Parsing is tested first, since the helper
 * that builds most later operands depends on it. Arithmetic rounds half to even, while number
 * formatting rounds half away from zero, so the two groups of expectations must not be mixed.
 */
#include "platform/decimal/decimal.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/format/culture.h"
#include "platform/format/format.h"

namespace velmora::platform {
namespace {

// A fatal assertion is not possible in a function that returns a value, so a bad literal is
// reported and zero is used in its place.
Decimal D(std::string_view text) {
  std::optional<Decimal> d = Decimal::TryParse(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(Decimal());
}

// 2^96 - 1, the largest mantissa. With all 96 bits in use there is no room for a decimal place.
constexpr std::string_view kMax = "79228162514264337593543950335";

struct ParseCase {
  std::string_view text;
  std::optional<std::string_view> expected;  // ToString of the result; none for a failed parse
};

TEST(DecimalTest, ParsesTheNumberStyleAndKeepsTheScale) {
  // Trailing zeros are kept as scale, so -0.50 does not become -0.5. Group separators are allowed
  // only after a digit and before the decimal point, and a sign may lead or trail but must touch
  // the number. The first failing number is 2^96, one more than the mantissa can hold.
  const ParseCase cases[] = {
      {"1.2346", "1.2346"},
      {"-0.50", "-0.50"},
      {"  12  ", "12"},
      {"+3", "3"},
      {"5-", "-5"},
      {"1,234,567.5", "1234567.5"},
      {"007", "7"},
      {".5", "0.5"},
      {"2.", "2"},
      {"-0", "0"},
      {kMax, kMax},
      // 30 places: cut to 28, the dropped "15" rounds the last kept digit to even (1 -> 2).
      {"0.000000000000000000000000000150", "0.0000000000000000000000000002"},
      // A nonzero tail beyond the rounding digit decides a tie upwards.
      {"0.00000000000000000000000000025000000001", "0.0000000000000000000000000003"},
      {"79228162514264337593543950336", std::nullopt},
      {"123456789012345678901234567890", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e5", std::nullopt},
      {"12a", std::nullopt},
      {",5", std::nullopt},
      {"- 5", std::nullopt},
      {"1.5,0", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    std::optional<Decimal> d = Decimal::TryParse(c.text);
    // Stops on a mismatch, so whenever a value was parsed below, an expected text exists to
    // dereference.
    ASSERT_EQ(d.has_value(), c.expected.has_value()) << c.text;
    if (d) {
      EXPECT_EQ(d->ToString(), *c.expected) << c.text;
    }
  }
}

TEST(DecimalTest, ParsesWithACommaCulture) {
  // The first symbol is the decimal mark and the second the group separator, so "1,2346" is a
  // fraction here, and "1,2,3" fails for having two decimal marks.
  const DecimalSymbols comma{",", ".", "-", "+"};
  EXPECT_EQ(Decimal::TryParse("1,2346", comma)->ToString(), "1.2346");
  EXPECT_EQ(Decimal::TryParse("-1.234,5", comma)->ToString(), "-1234.5");
  EXPECT_FALSE(Decimal::TryParse("1,2,3", comma).has_value());
}

TEST(DecimalTest, ArithmeticIsExactAndCarriesTheScale) {
  struct Case {
    std::string_view expression;
    // Computed while the table is built, so an exception in one expression ends the test before
    // any row is compared.
    Decimal result;
    std::string_view expected;
  };
  // Multiplication adds the scales: 4 + 0 + 0 gives 12346.0000. Division starts from the
  // difference of the scales and adds places until the quotient is exact or 28 are used, so 1.000
  // / 1 keeps three places and 1 / 4 gains two. In max + 0.4 no place fits, and the fraction is
  // rounded away.
  const Case cases[] = {
      {"1.2346 * 10 * 1000", D("1.2346") * 10 * 1000, "12346.0000"},
      {"12346 / 1000", Decimal(12346) / 1000, "12.346"},
      {"1 / 4", Decimal(1) / 4, "0.25"},
      {"1.000 / 1", D("1.000") / 1, "1.000"},
      {"1 / 3", Decimal(1) / 3, "0.3333333333333333333333333333"},
      {"2 / 3", Decimal(2) / 3, "0.6666666666666666666666666667"},
      {"-7 / 2", Decimal(-7) / 2, "-3.5"},
      {"10 / 0.001", Decimal(10) / D("0.001"), "10000"},
      {"0.1 + 0.2", D("0.1") + D("0.2"), "0.3"},
      {"1.5 - 2.25", D("1.5") - D("2.25"), "-0.75"},
      {"-1.5 * -2", D("-1.5") * -2, "3.0"},
      {"-1.5 * 0", D("-1.5") * 0, "0.0"},
      // Products below the last place round half to even: 1.5e-28 -> 2e-28, 2.5e-28 -> 2e-28.
      {"1e-14 * 1.5e-14", D("0.00000000000001") * D("0.000000000000015"),
       "0.0000000000000000000000000002"},
      {"1e-14 * 2.5e-14", D("0.00000000000001") * D("0.000000000000025"),
       "0.0000000000000000000000000002"},
      {"max + 0.4", D(kMax) + D("0.4"), kMax},
      {"max / 10", D(kMax) / 10, "7922816251426433759354395033.5"},
      // The exact product needs 97 bits at one place, so the place is dropped again.
      {"max / 10 * 10", D(kMax) / 10 * 10, kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result.ToString(), c.expected) << c.expression;
}

TEST(DecimalTest, FailsOnOverflowAndDivisionByZero) {
  EXPECT_THROW(D(kMax) + 1, OverflowError);
  // The exact sum is a tie, and since the maximum is odd, half to even goes up. Adding 0.4 instead
  // rounds down and fits.
  EXPECT_THROW(D(kMax) + D("0.5"), OverflowError);  // rounds up to 2^96
  EXPECT_THROW(D(kMax) * 2, OverflowError);
  EXPECT_THROW(D(kMax) / D("0.5"), OverflowError);
  EXPECT_THROW(Decimal(1) / Decimal(), DivideByZeroError);
  // A zero divisor is recognised by its value, whatever its scale.
  EXPECT_THROW(Decimal(1) / D("0.000"), DivideByZeroError);
}

TEST(DecimalTest, TruncatesTowardZero) {
  EXPECT_EQ(Decimal::Truncate(D("12.3469"), 3).ToString(), "12.346");
  EXPECT_EQ(Decimal::Truncate(D("-12.3469"), 3).ToString(), "-12.346");
  // Without a second argument no places are kept, and a result of zero loses its minus sign.
  EXPECT_EQ(Decimal::Truncate(D("-0.9")).ToString(), "0");
  // The argument is an upper limit: a shorter fraction is not padded with zeros.
  EXPECT_EQ(Decimal::Truncate(D("7.5"), 3).ToString(), "7.5");
  EXPECT_EQ(Decimal::Truncate(Decimal(2) / 3, 5).ToString(), "0.66666");
}

TEST(DecimalTest, ComparesByValueNotScale) {
  EXPECT_EQ(D("1.0"), D("1.00"));
  EXPECT_LT(D("-0.5"), D("0.25"));
  EXPECT_LT(D("-2"), D("-1.99"));
  EXPECT_GT(D("0.0000000000000000000000000001"), Decimal());
  EXPECT_EQ(D("-0.0"), Decimal());
  // The mantissas differ by one in the last of 29 digits, a difference that a comparison through
  // double would lose.
  EXPECT_LT(D("7922816251426433759354395033.4"), D("7922816251426433759354395033.5"));
}

TEST(DecimalTest, ConvertsFromBinaryAtSevenOrFifteenDigits) {
  struct Case {
    float value;
    std::string_view expected;
  };
  // A float is taken at seven significant digits, which hides its binary error, so 0.1f becomes
  // exactly 0.1. Larger values are filled with zeros, as in 123456800. A value too small for 28
  // places becomes zero and does not throw.
  const Case floats[] = {
      {0.1f, "0.1"},
      {10.0f, "10"},
      {1e-5f, "0.00001"},
      {1.2345678f, "1.234568"},
      {123456789.0f, "123456800"},
      {-2.5f, "-2.5"},
      {1e-30f, "0"},
      {1e-28f, "0.0000000000000000000000000001"},
      {12345675.0f, "12345680"},  // an exact tie at the seventh digit rounds to even
  };
  for (const Case& c : floats) EXPECT_EQ(Decimal::FromFloat(c.value).ToString(), c.expected);
  EXPECT_EQ(Decimal::FromDouble(0.1).ToString(), "0.1");
  // A double is taken at fifteen significant digits, so the sixteenth 3 is dropped.
  EXPECT_EQ(Decimal::FromDouble(1.0 / 3).ToString(), "0.333333333333333");
  EXPECT_EQ(Decimal::FromDouble(1e20).ToString(), "100000000000000000000");
  EXPECT_THROW((void)Decimal::FromFloat(3e38f), OverflowError);
  // NaN is reported as overflow here, the same as infinity and values beyond 96 bits.
  EXPECT_THROW((void)Decimal::FromFloat(std::numeric_limits<float>::quiet_NaN()), OverflowError);
  EXPECT_THROW((void)Decimal::FromDouble(std::numeric_limits<double>::infinity()), OverflowError);
}

TEST(DecimalTest, FormatsWithTheCulture) {
  const Culture& german = *Culture::Find("de-DE");
  struct Case {
    std::string_view value;
    std::string_view format;
    std::string_view invariant;
    std::string_view german;
  };
  // An empty format keeps the stored scale, "0.####" drops trailing zeros, and "N" adds group
  // separators. 1234.5650 at two places is a tie: half to even would give 1,234.56, but 1,234.57
  // is expected.
  const Case cases[] = {
      {"1234.5600", "", "1234.5600", "1234,5600"},
      {"-0.5", "", "-0.5", "-0,5"},
      {"1234.5600", "0.####", "1234.56", "1234,56"},
      {"1234.5650", "N2", "1,234.57", "1.234,57"},  // half away from zero
      {"-12.3460", "0.####", "-12.346", "-12,346"},
      {"0.000", "0.####", "0", "0"},
      {"79228162514264337593543950335", "N0", "79,228,162,514,264,337,593,543,950,335",
       "79.228.162.514.264.337.593.543.950.335"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(D(c.value).ToString(c.format, Culture::Invariant()), c.invariant) << c.value;
    EXPECT_EQ(D(c.value).ToString(c.format, german), c.german) << c.value;
  }
  const Decimal d = D("2.50");
  EXPECT_EQ(Format(german, "[{0}|{0:F1}]", d), "[2,50|2,5]");
}

TEST(DecimalTest, ConvertsIntegersAndToDouble) {
  // The magnitude 2^63 does not fit in int64_t, so the conversion cannot simply negate the value.
  EXPECT_EQ(Decimal(std::numeric_limits<int64_t>::min()).ToString(), "-9223372036854775808");
  EXPECT_EQ(Decimal(std::numeric_limits<uint64_t>::max()).ToString(), "18446744073709551615");
  EXPECT_EQ(D("12.346").ToDouble(), 12.346);
  EXPECT_EQ(D("-0.001").ToDouble(), -0.001);
  EXPECT_EQ(D(kMax).ToDouble(), 7.9228162514264337593543950335e28);
}

}  // namespace
}  // namespace velmora::platform
