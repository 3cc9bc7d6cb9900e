#include "bignum/big_value.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "platform/format/culture.h"
#include "tests/bignum/step_by_step_big_value.h"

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
      // The guard stops the alignment after 100 decades; the rest is the setter's.
      {"(1,300) + (1,0)", Core(1, 300) + Core(1, 0), 1000, 297},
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

// Sums and differences of operands far apart, past the double range: the written steps keep the
// balance of a game that passed 1e308 (the guard leaves the sum at a lower exponent, unnormalised),
// and nothing becomes infinite.
TEST(BigValueTest, PastTheDoubleRangeSumsStayFinite) {
  struct Case {
    std::string_view what;
    BigValue result;
    double value;
    int32_t exponent;
  };
  const Case cases[] = {
      {"(2.5,330) + 100", Core(2.5, 330) + BigValue(100.0), 2500, 327},
      {"100 + (2.5,330)", BigValue(100.0) + Core(2.5, 330), 2500, 327},
      {"(1,309) + 1", Core(1, 309) + BigValue(1.0), 1000, 306},
      {"max + 1", BigValue::MaxValue() + BigValue(1.0), 10, kMaxExponent - 1},
      {"lerp 1 to (2.5,330)", BigValue::Lerp(BigValue(1.0), Core(2.5, 330), 0.5f), 1250, 327},
      {"(2.5,330) - 100", Core(2.5, 330) - BigValue(100.0), 2.5, 330},
  };
  for (const Case& c : cases) {
    ExpectCore(c.result, c.value, c.exponent, c.what);
    EXPECT_TRUE(std::isfinite(c.result.coreValue)) << c.what;
    EXPECT_EQ(c.result.ValueString().find("\xE2\x88\x9E"), std::string::npos) << c.what;
  }
  // Operands that are themselves at the edge of the double range.
  const BigValue edges[] = {
      Core(-1e300, 0) * Core(-1e300, 0),     Core(1e300, 0) / Core(1e-300, 0),
      Core(-1.5e308, 0) + Core(-1.5e308, 0), Core(5, 0) - Core(1, 400),
      Core(1e250, 300) + Core(1, 0),         Core(-1e300, 600) - Core(1, 0),
  };
  for (const BigValue& v : edges)
    EXPECT_TRUE(std::isfinite(v.coreValue)) << ::testing::PrintToString(v);
  EXPECT_GT(Core(-1e300, 0) * Core(-1e300, 0), Core(9.99, 597));
  EXPECT_LT(Core(-1.5e308, 0) + Core(-1.5e308, 0), Core(-2.9, 308));
  EXPECT_LT(Core(5, 0) - Core(1, 400), Core(-9.9, 399));
}

// The exact value of v, as a rational.
mpq_class Exact(const BigValue& v) {
  mpq_class m(v.coreValue);
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10,
                static_cast<unsigned long>(std::abs(int64_t{v.coreExponent})));
  if (v.coreExponent >= 0) return m * power;
  return m / power;
}

// Results that the guard leaves outside normal form still order by their value.
TEST(BigValueTest, ResultsCompareByValue) {
  const BigValue zeroHigh = Core(5, 1200) * BigValue(0.0);
  EXPECT_EQ(zeroHigh.coreValue, 0);
  EXPECT_LT(zeroHigh, BigValue(1e6));
  EXPECT_GT(zeroHigh, BigValue(-1.0));
  EXPECT_FALSE(zeroHigh > BigValue(0.0));
  EXPECT_FALSE(zeroHigh < BigValue(0.0));

  const BigValue tiny = Core(1, 0) / Core(1, 400);  // a quotient below what the setter reaches
  EXPECT_GT(tiny, BigValue(-1.0));
  EXPECT_GE(tiny, BigValue(0.0)) << ::testing::PrintToString(tiny);

  // Pairs around every way two values can be close: equal orders, orders one apart, unnormalised
  // mantissas, negatives, zeros at any exponent; against exact rationals.
  const BigValue values[] = {
      Core(0, 0),
      Core(0, 900),
      Core(-0.0, 3),
      Core(1, 0),
      Core(1000, 0),
      Core(1, 3),
      Core(999.999, 0),
      Core(0.001, 3),
      Core(10, 2),
      Core(1, 3),
      Core(2500, 327),
      Core(2.5, 330),
      Core(2.5000000000000004, 330),
      Core(25, 329),
      Core(-1, 0),
      Core(-1000, 0),
      Core(-1, 3),
      Core(-2e6, 0),
      Core(-2, 6),
      Core(5e-7, -3),
      Core(-5e-7, -3),
      Core(5, -10),
      Core(1e-300, 0),
      Core(1, -300),
      Core(1e22, 0),
      Core(1, 22),
      Core(1e23, 0),
      Core(1, 23),
      Core(9.999, 22),
      Core(1e8, 300),
      Core(1, 308),
      Core(0.1, 1),
      Core(1, 0),
      Core(3, -1),
  };
  for (const BigValue& a : values) {
    for (const BigValue& b : values) {
      const int exact = cmp(Exact(a), Exact(b));
      EXPECT_EQ(a > b, exact > 0) << ::testing::PrintToString(a) << " > "
                                  << ::testing::PrintToString(b);
      EXPECT_EQ(a < b, exact < 0) << ::testing::PrintToString(a) << " < "
                                  << ::testing::PrintToString(b);
    }
  }
}

using Exactly = testing::StepByStep<mpq_class>;
using Rounding = testing::StepByStep<double>;
namespace reference = testing::step_by_step;

// The double nearest to `exact` (mpq's own conversion truncates), keeping the sign of a result
// too small for a double.
double Nearest(const mpq_class& exact) {
  const double truncated = exact.get_d();
  if (truncated == 0) return exact < 0 ? -0.0 : 0.0;
  const double away = std::nextafter(truncated, exact < 0 ? -INFINITY : INFINITY);
  const int c = cmp(abs(mpq_class(away) - exact), abs(mpq_class(truncated) - exact));
  if (c != 0) return c < 0 ? away : truncated;
  return (std::bit_cast<uint64_t>(away) & 1) == 0 ? away : truncated;  // ties to even
}

// Operands of every kind the arithmetic meets: normal values of any unit up to past the double
// range, unnormalised mantissas, tiny and negative values (which live at exponent 0), zeros, and
// round numbers, whose results sit exactly on unit boundaries.
std::vector<BigValue> Corpus(size_t count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> kind(0, 6);
  std::vector<BigValue> values;
  while (values.size() < count) {
    const double u = unit(random);
    switch (kind(random)) {
      case 0:  // normal form, exponents 0 .. 330
        values.push_back(Core(1 + 999 * u, 3 * static_cast<int32_t>(unit(random) * 111)));
        break;
      case 1:  // through the setter from a double anywhere in its range
        values.emplace_back(std::pow(10.0, unit(random) * 616 - 308) * (1 + u));
        break;
      case 2:  // negative
        values.emplace_back(-std::pow(10.0, unit(random) * 40 - 5) * (1 + u));
        break;
      case 3:  // unnormalised fields
        values.push_back(Core((u - 0.3) * std::pow(10.0, unit(random) * 12 - 4),
                              static_cast<int32_t>(unit(random) * 500) - 60));
        break;
      case 4:  // round numbers
        values.emplace_back(std::pow(10.0, static_cast<int>(unit(random) * 40)) *
                            static_cast<int>(1 + u * 9));
        break;
      case 5:
        values.push_back(Core(0, 3 * static_cast<int32_t>(u * 5)));
        break;
      default:  // tiny
        values.emplace_back(std::pow(10.0, -unit(random) * 300) * (1 + u));
        break;
    }
  }
  return values;
}

// The library against the written steps over a large random corpus: the same exponent, the same
// display text, and a mantissa within one unit in the last place of the steps' exact result. The
// steps run in doubles drift further (see step_by_step_big_value.h); the one-step computation
// must not.
TEST(BigValueTest, StepCountsComputedAtOnceGiveTheResultsOfTheWrittenSteps) {
  const std::vector<BigValue> values = Corpus(40000, 20261225);
  const ScopedCulture invariant(Culture::Invariant());
  struct Operation {
    const char* name;
    BigValue (*library)(const BigValue&, const BigValue&);
    Exactly (*steps)(Exactly, const Exactly&);
    Rounding (*roundingSteps)(Rounding, const Rounding&);
  };
  const Operation operations[] = {
      {"+", [](const BigValue& a, const BigValue& b) { return a + b; }, reference::Add<mpq_class>,
       reference::Add<double>},
      {"-", [](const BigValue& a, const BigValue& b) { return a - b; },
       reference::Subtract<mpq_class>, reference::Subtract<double>},
      {"*", [](const BigValue& a, const BigValue& b) { return a * b; },
       reference::Multiply<mpq_class>, reference::Multiply<double>},
      {"/", [](const BigValue& a, const BigValue& b) { return a / b; },
       reference::Divide<mpq_class>, reference::Divide<double>},
  };
  int checked = 0;
  int onABoundary = 0;
  int roundingStepsTextsDiffer = 0;
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    const BigValue a = values[i];
    const BigValue b = values[i + 1];
    for (const Operation& op : operations) {
      const BigValue got = op.library(a, b);
      const Exactly exact = op.steps({mpq_class(a.coreValue), a.coreExponent},
                                     {mpq_class(b.coreValue), b.coreExponent});
      // Where the exact steps pass through numbers beyond any double, a double computation
      // must take another way (moving thousands into the exponent early): those cases are
      // PastTheDoubleRangeSumsStayFinite's.
      const double plain = op.name[0] == '*'   ? a.coreValue * b.coreValue
                           : op.name[0] == '/' ? (b.coreValue == 0 ? 0 : a.coreValue / b.coreValue)
                                               : std::fabs(a.coreValue) + std::fabs(b.coreValue);
      // Below the normal doubles (a subnormal mantissa) every double computation loses digits.
      if (std::isinf(plain) || abs(exact.m) > mpq_class(std::numeric_limits<double>::max()) ||
          (exact.m != 0 && abs(exact.m) < mpq_class(std::numeric_limits<double>::min()))) {
        continue;
      }
      ++checked;
      const Rounding rounded =
          op.roundingSteps({a.coreValue, a.coreExponent}, {b.coreValue, b.coreExponent});
      // Rationals have no negative zero; the sign of a zero is the one the doubles give.
      const double nearest = exact.m == 0 ? std::copysign(0.0, rounded.m) : Nearest(exact.m);
      const BigValue expected = Core(nearest, static_cast<int32_t>(exact.e));
      const std::string what =
          ::testing::PrintToString(a) + " " + op.name + " " + ::testing::PrintToString(b);
      // An exact result within rounding of a unit boundary (a round number, 10^36 + 1290 say)
      // may be written in the neighbouring unit when the double computation lands on the other
      // side of the boundary: the same number, to the unit in the last place, a unit apart.
      const mpq_class ulp(std::nextafter(std::fabs(got.coreValue), INFINITY) -
                          std::fabs(got.coreValue));
      if (got.coreExponent == expected.coreExponent + 3 ||
          got.coreExponent + 3 == expected.coreExponent) {
        const mpq_class thousand(got.coreExponent > expected.coreExponent ? 1000 : 1,
                                 got.coreExponent > expected.coreExponent ? 1 : 1000);
        ASSERT_LE(abs(mpq_class(got.coreValue) * thousand - exact.m), ulp * thousand) << what;
        ++onABoundary;
        continue;
      }
      ASSERT_EQ(got.coreExponent, expected.coreExponent) << what;
      // A mantissa past 2^53 (a negative one, which the rules keep whole) is written out in
      // full; its last digits are rounding noise of any double computation, and the mantissa
      // check below covers them.
      const bool digitsPastADouble = std::fabs(expected.coreValue) >= 9007199254740992.0;
      if (!digitsPastADouble) {
        ASSERT_EQ(got.ValueString(), expected.ValueString()) << what;
      }
      ASSERT_LE(abs(mpq_class(got.coreValue) - exact.m), ulp)
          << what << ": " << got.coreValue << " against " << expected.coreValue;

      roundingStepsTextsDiffer +=
          Core(rounded.m, static_cast<int32_t>(rounded.e)).ValueString() != got.ValueString();
    }
  }
  EXPECT_GT(checked, 75000);
  RecordProperty("OnAUnitBoundary", onABoundary);
  RecordProperty("RoundingStepsTextsDiffer", roundingStepsTextsDiffer);
}

// Quotients and products whose mantissa ends just above the smallest normal double (where the
// guard stops the normalisation at a negative exponent): a double-double computed there has a
// subnormal low part, which drops digits unless the work is done higher up. The mantissa must
// still be the double nearest to the written steps' exact result.
TEST(BigValueTest, MantissasJustAboveTheSmallestNormalDoubleAreRoundedOnce) {
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> unit(0, 1);
  const mpq_class smallestNormal(std::numeric_limits<double>::min());
  const mpq_class band(0x1p-969);  // below this a double-double's low part is subnormal
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const bool divide = i % 2 == 0;
    // (m, 0) / (d, 240) ends at (m / d / 10^100, -140), (m, 0) * (d, -240) at (m d / 10^100, -140).
    const double m = (1 + 9 * unit(random)) * std::pow(10.0, -200 - unit(random) * 10);
    const double d = divide ? 1 + 999999 * unit(random) : (1 + 9 * unit(random)) * 1e-6;
    const BigValue a = Core(m, 0);
    const BigValue b = Core(d, divide ? 240 : -240);
    const Exactly exact = divide ? reference::Divide<mpq_class>({mpq_class(m), 0}, {mpq_class(d), b.coreExponent})
                                 : reference::Multiply<mpq_class>({mpq_class(m), 0}, {mpq_class(d), b.coreExponent});
    if (abs(exact.m) < smallestNormal || abs(exact.m) >= band) continue;
    ++checked;
    const BigValue got = divide ? a / b : a * b;
    const std::string what = ::testing::PrintToString(a) + (divide ? " / " : " * ") + ::testing::PrintToString(b);
    ASSERT_EQ(got.coreExponent, exact.e) << what;
    ASSERT_EQ(got.coreValue, Nearest(exact.m)) << what;
  }
  EXPECT_GT(checked, 2000);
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

// The exact value of a BigValue, mantissa times the power of ten, as a rational.
mpq_class ExactValue(const BigValue& v) {
  mpz_class power;
  const int64_t exponent = v.coreExponent;
  mpz_ui_pow_ui(power.get_mpz_t(), 10,
                static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
  const mpq_class mantissa(v.coreValue);
  return exponent < 0 ? mpq_class(mantissa / power) : mpq_class(mantissa * power);
}

// f^p for a negative p, exactly: f is a double, so a ratio of integers, and f^-k = (d/n)^k.
mpq_class ExactNegativePower(double f, int32_t p) {
  const mpq_class base(f);
  mpz_class numerator;
  mpz_class denominator;
  const auto k = static_cast<unsigned long>(-int64_t{p});
  mpz_pow_ui(numerator.get_mpz_t(), base.get_den_mpz_t(), k);
  mpz_pow_ui(denominator.get_mpz_t(), base.get_num_mpz_t(), k);
  mpq_class power(numerator, denominator);
  power.canonicalize();
  return power;
}

TEST(BigValueTest, NegativePowersOfNumbersBelowOneAgreeWithExactPowers) {
  // (0.1)^-400 is 1e400: the product 0.1^400 must not pass through the doubles below the
  // smallest one on the way. Each of the |p| steps rounds once, as the reciprocal does.
  const double bases[] = {0.1, 0.001, 0.5, 0.3, 0.999, 1e-5, 0.123456789, 2.5e-200, -0.5, -0.1};
  const int32_t powers[] = {-1, -2, -3, -7, -100, -200, -400, -1075, -3000};
  for (const double base : bases) {
    for (const int32_t p : powers) {
      const BigValue result = BigValue::Pow(Core(base, 0), p);
      const mpq_class exact = ExactNegativePower(base, p);
      const std::string what = std::to_string(base) + "^" + std::to_string(p);
      ASSERT_TRUE(std::isfinite(result.coreValue)) << what;
      const double relativeError = mpq_class(abs(ExactValue(result) - exact) / abs(exact)).get_d();
      EXPECT_LE(relativeError, (2.0 * -p + 2) * 0x1p-53)
          << what << " gave " << result.coreValue << "e" << result.coreExponent;
      // (Negative numbers stay at exponent 0 while the setter can hold them there, so the powers
      // of a negative base are checked for their value only.)
      if (abs(exact) >= 1000 && base > 0) {
        EXPECT_TRUE(result.coreValue >= 1 && result.coreValue < 1000 &&
                    result.coreExponent % 3 == 0)
            << what << " is not in normal form: " << result.coreValue << "e" << result.coreExponent;
      }
    }
  }
  // The cases as they were reported, in their fields.
  ExpectCore(BigValue::Pow(Core(0.1, 0), -400), 10, 399, "0.1^-400");
  ExpectCore(BigValue::Pow(Core(0.001, 0), -200), 1, 600, "0.001^-200");
  const BigValue twoTo1075 = BigValue::Pow(Core(0.5, 0), -1075);
  EXPECT_EQ(twoTo1075.coreExponent, 321);
  EXPECT_NEAR(twoTo1075.coreValue, 404.8, 0.1);
  // Numbers of 1 or more keep 1 / f^|p|; the setter's guard leaves a quotient far below 1 at a
  // negative exponent, still the right number.
  ExpectCore(BigValue::Pow(Core(1, 3), -2), 1e-6, 0, "1000^-2");
  ExpectCore(BigValue::Pow(Core(1, 3), -200), 1e-100, -500, "1000^-200 = 1e-600");
  ExpectCore(BigValue::Pow(Core(0, 0), -3), 1, 0, "dividing by a zero product leaves 1");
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
