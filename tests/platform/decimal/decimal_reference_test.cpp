// Decimal arithmetic against exact rational arithmetic over many random operands: every result
// must be the exact value rounded half to even at the result's scale, and that scale must be the
// largest the operation allows.
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <boost/multiprecision/cpp_int.hpp>

#include "platform/decimal/decimal.h"
#include "platform/errors/errors.h"

namespace velmora::platform {
namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;

const cpp_int kLimit = cpp_int(1) << 96;

cpp_int Pow10(int k) {
  cpp_int p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

cpp_int ToInt(unsigned __int128 v) {
  return (cpp_int(static_cast<uint64_t>(v >> 64)) << 64) | cpp_int(static_cast<uint64_t>(v));
}

cpp_rational Exact(const Decimal& d) {
  cpp_rational r(ToInt(d.Mantissa()), Pow10(d.Scale()));
  return d.IsNegative() ? cpp_rational(-r) : r;
}

// x x 10^scale rounded half to even, as a signed integer.
cpp_int RoundAt(const cpp_rational& x, int scale) {
  const cpp_rational scaled = x * Pow10(scale);
  const cpp_int num = abs(numerator(scaled));
  const cpp_int den = denominator(scaled);
  cpp_int q = num / den;
  const cpp_int twice = (num % den) * 2;
  if (twice > den || (twice == den && (q & 1) != 0)) ++q;
  return scaled < 0 ? cpp_int(-q) : q;
}

bool IsExactAt(const cpp_rational& x, int scale) {
  const cpp_rational scaled = x * Pow10(scale);
  return denominator(scaled) == 1;
}

Decimal RandomDecimal(std::mt19937_64& random) {
  const int bits = std::uniform_int_distribution<int>(0, 96)(random);
  unsigned __int128 mantissa = (static_cast<unsigned __int128>(random()) << 64) | random();
  mantissa = bits == 0 ? 0 : mantissa >> (128 - bits);
  const int scale = std::uniform_int_distribution<int>(0, Decimal::kMaxScale)(random);
  return *Decimal::FromParts(mantissa, (random() & 1) != 0, scale);
}

enum class Op { Add, Subtract, Multiply, Divide };

void CheckResult(Op op, const Decimal& a, const Decimal& b) {
  const cpp_rational x = Exact(a);
  const cpp_rational y = Exact(b);
  if (op == Op::Divide && y == 0) return;
  cpp_rational exact;
  int natural = 0;  // the scale of an exact result before any rounding
  switch (op) {
    case Op::Add:
      exact = x + y;
      natural = std::max(a.Scale(), b.Scale());
      break;
    case Op::Subtract:
      exact = x - y;
      natural = std::max(a.Scale(), b.Scale());
      break;
    case Op::Multiply:
      exact = x * y;
      natural = a.Scale() + b.Scale();
      break;
    case Op::Divide:
      exact = x / y;
      natural = std::max(0, a.Scale() - b.Scale());
      break;
  }
  const std::string what =
      a.ToString() + " op" + std::to_string(static_cast<int>(op)) + " " + b.ToString();
  Decimal result;
  try {
    switch (op) {
      case Op::Add:
        result = a + b;
        break;
      case Op::Subtract:
        result = a - b;
        break;
      case Op::Multiply:
        result = a * b;
        break;
      case Op::Divide:
        result = a / b;
        break;
    }
  } catch (const OverflowError&) {
    EXPECT_GE(abs(RoundAt(exact, 0)), kLimit) << what << " overflowed needlessly";
    return;
  }
  const int s = result.Scale();
  const cpp_int expected = RoundAt(exact, s);
  const cpp_int got =
      result.IsNegative() ? cpp_int(-ToInt(result.Mantissa())) : ToInt(result.Mantissa());
  ASSERT_EQ(got, expected) << what << " = " << result.ToString();

  // The scale is the largest allowed: one more place would not fit, or is not wanted.
  int wanted = std::min(natural, Decimal::kMaxScale);
  if (op == Op::Divide) {
    // Division keeps adding places until the quotient is exact.
    wanted = Decimal::kMaxScale;
    for (int k = natural; k <= Decimal::kMaxScale; ++k) {
      if (IsExactAt(exact, k)) {
        wanted = k;
        break;
      }
    }
  }
  if (s < wanted) {
    EXPECT_GE(abs(RoundAt(exact, s + 1)), kLimit) << what << " dropped a place that fits";
  } else {
    EXPECT_EQ(s, wanted) << what;
  }
}

TEST(DecimalReferenceTest, ArithmeticRoundsLikeExactArithmetic) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 3000; ++i) {
    const Decimal a = RandomDecimal(random);
    const Decimal b = RandomDecimal(random);
    for (Op op : {Op::Add, Op::Subtract, Op::Multiply, Op::Divide}) CheckResult(op, a, b);
    if (HasFatalFailure()) return;
  }
}

TEST(DecimalReferenceTest, ComparisonAgreesWithExactValues) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 3000; ++i) {
    const Decimal a = RandomDecimal(random);
    // Every fourth pair is the same value at another scale.
    Decimal b = RandomDecimal(random);
    if (i % 4 == 0 && a.Scale() < Decimal::kMaxScale) {
      b = *Decimal::FromParts(a.Mantissa(), a.IsNegative(), a.Scale()) * Decimal(1);
    }
    const cpp_rational x = Exact(a);
    const cpp_rational y = Exact(b);
    EXPECT_EQ(a < b, x < y) << a.ToString() << " " << b.ToString();
    EXPECT_EQ(a == b, x == y) << a.ToString() << " " << b.ToString();
    // Parsing the invariant text gives the same digits and scale back.
    const std::optional<Decimal> reparsed = Decimal::TryParse(a.ToString());
    ASSERT_TRUE(reparsed.has_value()) << a.ToString();
    EXPECT_EQ(reparsed->ToString(), a.ToString());
  }
}

}  // namespace
}  // namespace velmora::platform
