#include "bignum/big_value.h"

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "bignum/exponent.h"
#include "core/log/dev_log.h"
#include "platform/format/culture.h"
#include "platform/format/number_format.h"
#include "platform/registry/type_registry.h"

namespace velmora {
namespace {

using platform::Culture;

constexpr int32_t kSafetyLimit = 100;
constexpr int kLargestPower = 308;    // 10^308 is the largest power of ten a double holds
constexpr int kSmallestPower = -323;  // 10^-323 the smallest (a subnormal one)
constexpr double kLargest = std::numeric_limits<double>::max();

// Per thread rather than per process: the operations reset it at the start of each loop group,
// so nothing is shared between threads, and a process-wide counter would be a data race.
thread_local int32_t safety = 0;

// 10^-323 .. 10^308, each the double nearest to the power (strtod rounds correctly; products of
// tens would drift from 10^23 on). Made once, before main.
const std::array<double, kLargestPower - kSmallestPower + 1> kPowersOfTen = [] {
  std::array<double, kLargestPower - kSmallestPower + 1> powers{};
  for (int k = kSmallestPower; k <= kLargestPower; ++k) {
    const std::string text = "1e" + std::to_string(k);
    powers[static_cast<std::size_t>(k - kSmallestPower)] = std::strtod(text.c_str(), nullptr);
  }
  return powers;
}();

// 10^k for kSmallestPower <= k <= kLargestPower.
inline double PowerOfTen(int64_t k) {
  return kPowersOfTen[static_cast<std::size_t>(k - kSmallestPower)];
}

// x x 10^k for any k, in one rounding where the power is exact (|k| <= 22; dividing by an exact
// power rounds once, multiplying by its inexact reciprocal twice): the written steps scale
// decade by decade, which in exact arithmetic is one scaling.
inline double Scale(double x, int64_t k) {
  if (x == 0 || !std::isfinite(x)) return x;
  if (k >= 0) {
    while (k > kLargestPower) {
      x *= PowerOfTen(kLargestPower);
      k -= kLargestPower;
    }
    return x * PowerOfTen(k);
  }
  if (k >= -22) return x / PowerOfTen(-k);
  while (k < kSmallestPower) {
    x *= PowerOfTen(-kLargestPower);
    k += kLargestPower;
  }
  return x * PowerOfTen(k);
}

// The part of each power of ten that its double misses (10^k - PowerOfTen(k), rounded), for
// scalings that must not add the table's own rounding to the result's. Exact rationals make it.
const std::array<double, kLargestPower - kSmallestPower + 1> kPowerOfTenRemainders = [] {
  std::array<double, kLargestPower - kSmallestPower + 1> remainders{};
  for (int k = kSmallestPower; k <= kLargestPower; ++k) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
    const mpq_class exact = k < 0 ? mpq_class(1, power) : mpq_class(power);
    const double rounded = kPowersOfTen[static_cast<std::size_t>(k - kSmallestPower)];
    remainders[static_cast<std::size_t>(k - kSmallestPower)] =
        mpq_class(exact - mpq_class(rounded)).get_d();
  }
  return remainders;
}();

// a x b as an unevaluated sum of the rounded product and its rounding error (Dekker's product,
// which needs no fused multiply-add). Factors past 1e290 are split at 2^-128 of their size (the
// split would overflow), which costs exactness only where the product underflows.
struct Product {
  double hi;
  double lo;
};
inline Product TwoProduct(double a, double b) {
  if ((std::fabs(a) >= 1e290 || std::fabs(b) >= 1e290) && std::isfinite(a) && std::isfinite(b)) {
    const bool first = std::fabs(a) >= 1e290;
    const Product part = TwoProduct(first ? a * 0x1p-128 : a, first ? b : b * 0x1p-128);
    return {part.hi * 0x1p128, part.lo * 0x1p128};
  }
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const auto split = [](double x, double& high, double& low) {
    const double t = kSplitter * x;
    high = t - (t - x);
    low = x - high;
  };
  double ah = 0;
  double al = 0;
  double bh = 0;
  double bl = 0;
  split(a, ah, al);
  split(b, bh, bl);
  const double p = a * b;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// hi + lo rounded once.
inline double Rounded(const Product& p) {
  return p.lo == 0 ? p.hi : p.hi + p.lo;  // keeps the sign of a zero
}

// (x + carried) x 10^k as an unevaluated sum hi + lo, correct far beyond a double's precision.
inline Product ScaleWide(double x, int64_t k, double carried = 0) {
  if (x == 0 || !std::isfinite(x) || k < kSmallestPower) return {Scale(x, k), 0};
  if (std::fabs(x) >= 1e290) {  // binary scalings are exact and commute with decimal ones
    const Product part = ScaleWide(x * 0x1p-128, k, carried * 0x1p-128);
    return {part.hi * 0x1p128, part.lo * 0x1p128};
  }
  if (k == 0) return {x, carried};
  // A result near the bottom of the double range would have a subnormal low part, which drops the
  // digits the sum is for: the scaling is done 2^128 higher (exact) and rounded there, once.
  if (k < 0 && std::fabs(x) * PowerOfTen(k) < 0x1p-969) {
    return {Rounded(ScaleWide(x * 0x1p128, k, carried * 0x1p128)) * 0x1p-128, 0};
  }
  if (k > kLargestPower) {  // in two scalings, the first one small
    const Product first = ScaleWide(x, k - kLargestPower, carried);
    return ScaleWide(first.hi, kLargestPower, first.lo);
  }
  if (k < 0 && k >= -22) {
    const double divisor = PowerOfTen(-k);
    const double q = x / divisor;
    const Product back = TwoProduct(q, divisor);
    return {q, ((x - back.hi) - back.lo + carried) / divisor};
  }
  const std::size_t index = static_cast<std::size_t>(k - kSmallestPower);
  double power = kPowersOfTen[index];
  double remainder = kPowerOfTenRemainders[index];
  const double back = power >= 1e290 ? 0x1p128 : 1.0;
  power /= back;
  remainder /= back;
  Product product = TwoProduct(x, power);
  product.lo += x * remainder + carried * power;
  return {product.hi * back, product.lo * back};
}

// a x 10^ka + b x 10^kb rounded once (the mantissa of a sum or difference at its exponent).
inline double ScaledSum(double a, int64_t ka, double b, int64_t kb) {
  if (a == 0 && b == 0) return Scale(a, ka) + Scale(b, kb);
  if (a == 0) return Rounded(ScaleWide(b, kb));
  if (b == 0) return Rounded(ScaleWide(a, ka));
  const Product x = ScaleWide(a, ka);
  const Product y = ScaleWide(b, kb);
  const double s = x.hi + y.hi;
  const double bb = s - x.hi;
  const double error = (x.hi - (s - bb)) + (y.hi - bb);
  return s + (error + x.lo + y.lo);
}

// x x 10^k where only the decisions of the steps depend on it (compared with 1 and 1000), not
// the mantissa that is stored: a multiplication, never a division.
inline double ScaleRoughly(double x, int64_t k) {
  if (k >= kSmallestPower && k <= kLargestPower) return x * PowerOfTen(k);
  return Scale(x, k);
}

// floor(log10(magnitude)) for a finite magnitude > 0 (within rounding of the power's double).
inline int64_t DecimalExponent(double magnitude) {
  const int biased = static_cast<int>((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7FF);
  const int binary = biased != 0 ? biased - 1023 : std::ilogb(magnitude);
  // magnitude lies in [2^binary, 2^(binary+1)), so its decimal order is floor(binary x log10 2)
  // or one more; 78913 / 2^18 is log10 2 rounded down, which can put the estimate one lower.
  int64_t k = (int64_t{binary} * 78913) >> 18;
  while (k + 1 <= kLargestPower && magnitude >= PowerOfTen(k + 1)) ++k;
  return k;
}

// The steps of one loop group under the shared guard of 100.
struct StepBudget {
  int32_t taken = 0;
  [[nodiscard]] int64_t Left() const { return kSafetyLimit - taken; }
  void Take(int64_t steps) {
    if (steps <= 0) return;
    const bool wasBelow = taken < kSafetyLimit;
    taken += static_cast<int32_t>(steps);
    if (wasBelow && taken >= kSafetyLimit) {
      DevLog::LogWarning("BigValue", "BigValue Safety triggered!");
    }
  }
  StepBudget() = default;
  StepBudget(const StepBudget&) = delete;
  StepBudget& operator=(const StepBudget&) = delete;
  ~StepBudget() { safety = taken; }
};

int32_t Saturate(int64_t exponent) {
  if (exponent > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (exponent < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(exponent);
}

constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

// The most decades a mantissa can be scaled up by and stay a double.
inline int64_t Headroom(double mantissa) {
  if (mantissa == 0 || !std::isfinite(mantissa)) return kNoLimit;
  const double magnitude = std::fabs(mantissa);
  int64_t room = kLargestPower - DecimalExponent(magnitude);
  if (room > 0 && std::isinf(magnitude * PowerOfTen(std::min<int64_t>(room, kLargestPower)))) {
    --room;
  }
  return std::max<int64_t>(room, 0);
}

// Lowers `exponent` to a multiple of 3 (remainder toward zero) one decade per step, at most
// `limit` steps, scaling the mantissa up; a mantissa that would leave the double range is scaled
// down to the multiple of 3 above instead. Returns the steps taken.
inline int64_t LowerToGrid(double& mantissa, int64_t& exponent, int64_t limit) {
  const int64_t remainder = exponent % 3;
  const int64_t needed = remainder >= 0 ? remainder : 3 + remainder;
  const int64_t steps = std::min(needed, std::max<int64_t>(limit, 0));
  if (steps == 0) return 0;
  if (steps > Headroom(mantissa)) {
    const int64_t up = 3 - needed;
    mantissa /= PowerOfTen(up);
    exponent += up;
    return 0;
  }
  mantissa *= PowerOfTen(steps);
  exponent -= steps;
  return steps;
}

// The normalising setter's four loops under `budget`, each step count computed at once.
inline void Normalise(double& value, int64_t& exponent, StepBudget& budget) {
  // 1. Thousands off the mantissa while it is 1000 or more.
  if (value >= 1000) {
    int64_t n = budget.Left();
    if (std::isfinite(value)) {
      n = std::min(DecimalExponent(value) / 3, n);
      value = ScaleRoughly(value, -3 * n);
    }
    exponent += 3 * n;
    budget.Take(n);
  }
  // 2. Below 1: thousands back onto the mantissa while the exponent allows, until it reaches 1.
  if (value < 1 && exponent >= 3 && budget.Left() > 0) {
    int64_t k = std::min(exponent / 3, budget.Left());
    if (value > 0 && std::isfinite(value)) {
      k = std::min(k, (-DecimalExponent(value) + 2) / 3);  // the step that reaches 1 is the last
    } else if (value < 0) {
      k = std::min(k, Headroom(value) / 3);  // a negative never reaches 1
    }
    value = ScaleRoughly(value, 3 * k);
    exponent -= 3 * k;
    budget.Take(k);
  }
  // 3. Down onto a multiple of 3.
  budget.Take(LowerToGrid(value, exponent, budget.Left()));
  // 4. Decades off the mantissa while the exponent is negative.
  if (exponent < 0 && budget.Left() > 0) {
    const int64_t k = std::min(-exponent, budget.Left());
    value = ScaleRoughly(value, -k);
    exponent += k;
    budget.Take(k);
  }
}

// The step counts above decide the exponent; the mantissa is then computed once from the
// operands at that exponent (`mantissaAt`), so that it is the exact result of the steps rounded
// once or twice, not once per step. Where that would leave the double range (the operands' own
// edge), the mantissa the steps computed stands.
template <class MantissaAt>
void Store(BigValue& target, double stepped, int64_t exponent, MantissaAt mantissaAt) {
  const double once = mantissaAt(exponent);
  target.coreValue = std::isfinite(once) || !std::isfinite(stepped) ? once : stepped;
  target.coreExponent = Saturate(exponent);
}

// Brings a product or quotient that left the double range back into it, moving decades into the
// exponent. Only for finite operands whose plain result is infinite.
void Rescale(double first, double second, bool divide, double& value, int64_t& exponent) {
  const auto decades = [](double m) { return m == 0 ? 0 : DecimalExponent(std::fabs(m)); };
  const int64_t a = decades(first);
  const int64_t b = decades(second);
  const double x = Scale(first, -a);
  const double y = Scale(second, -b);
  value = divide ? x / y : x * y;
  exponent += divide ? a - b : a + b;
}

// In normal form: a mantissa in [1, 1000) at a non-negative multiple of 3 (the usual operands).
inline bool InNormalForm(const BigValue& v) {
  return v.coreValue >= 1 && v.coreValue < 1000 && v.coreExponent >= 0 && v.coreExponent % 3 == 0 &&
         v.coreExponent < std::numeric_limits<int32_t>::max() - 3;
}

// (hi + lo) / 1000, rounded once.
inline double ThousandthOf(double hi, double lo) {
  const double q = hi / 1000;
  const Product back = TwoProduct(q, 1000);
  return q + ((hi - back.hi) - back.lo + lo) / 1000;
}

// The sum of two values in normal form whose exponents differ, by the written steps worked out
// for this case: the lower one aligned to the higher (within the guard) gives the higher
// mantissa plus a fraction, and a carry past 1000 moves up one unit; past the guard the sum is
// left 100 decades down, which the setter brings back as the higher mantissa, times 1000 one
// unit lower when it is below 100.
inline void AddInNormalForm(BigValue& result, const BigValue& hi, const BigValue& lo) {
  const int64_t gap = int64_t{hi.coreExponent} - lo.coreExponent;
  if (gap >= kSafetyLimit) {
    DevLog::LogWarning("BigValue", "BigValue Safety triggered!");  // the alignment's guard
    safety = 0;
    if (hi.coreValue >= 100) {
      result = hi;
      return;
    }
    // hi x 1000 rounded once; the lower part (far below) only decides an exact tie.
    const Product product = TwoProduct(hi.coreValue, 1000);
    result.coreValue = product.hi + (product.lo + lo.coreValue * 1e-300);
    result.coreExponent = hi.coreExponent - 3;
    return;
  }
  safety = 0;
  if (gap > 35) {  // the fraction lies below the higher mantissa's last digit
    result = hi;
    return;
  }
  // hi + lo / 10^gap: the fraction is below 1, so its own rounding costs at most half a unit of
  // the sum's last place, and the sum is within one unit of the exact one.
  const double fraction =
      gap <= 22 ? lo.coreValue / PowerOfTen(gap) : lo.coreValue * PowerOfTen(-gap);
  const double sum = hi.coreValue + fraction;
  if (sum < 1000) {
    result.coreValue = sum;
    result.coreExponent = hi.coreExponent;
    return;
  }
  // A carry into the next unit: the sum kept exactly, then divided by 1000 once.
  const Product wide = ScaleWide(lo.coreValue, -gap);
  const double s = hi.coreValue + wide.hi;
  const double bb = s - hi.coreValue;
  const double error = (hi.coreValue - (s - bb)) + (wide.hi - bb) + wide.lo;
  result.coreValue = ThousandthOf(s, error);
  result.coreExponent = hi.coreExponent + 3;
}

// Multiplication and division end alike: regenerate, then the normalising setter.
template <class MantissaAt>
void RegenerateAndNormalise(BigValue& target, double value, int64_t exponent,
                            MantissaAt mantissaAt) {
  LowerToGrid(value, exponent, exponent - int64_t{std::numeric_limits<int32_t>::min()});
  {
    StepBudget budget;
    Normalise(value, exponent, budget);
  }
  Store(target, value, exponent, mantissaAt);
}

template <class I>
I TruncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<I>::max())) {
    return std::numeric_limits<I>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<I>::min())) {
    return std::numeric_limits<I>::min();
  }
  return static_cast<I>(value);
}

// Exact comparison of x x 10^ex with y x 10^ey for finite x, y > 0: -1, 0 or 1. Both sides are
// turned into integers (a double is an integer times a power of two).
int CompareExactly(double x, int64_t ex, double y, int64_t ey) {
  int px = 0;
  int py = 0;
  const double fx = std::frexp(x, &px);  // x = fx x 2^px, 0.5 <= fx < 1
  const double fy = std::frexp(y, &py);
  // Integers below 2^53, exact from the double (an unsigned long is 32 bits in the browser).
  mpz_class left(std::ldexp(fx, 53));  // x = left x 2^(px - 53)
  mpz_class right(std::ldexp(fy, 53));
  int64_t twos = int64_t{px} - py;  // of the left side over the right
  const int64_t delta = ex - ey;
  mpz_class five;
  mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(delta >= 0 ? delta : -delta));
  if (delta >= 0) {
    left *= five;
  } else {
    right *= five;
  }
  twos += delta;  // 10^delta = 5^delta x 2^delta
  if (twos >= 0) {
    left <<= static_cast<mp_bitcnt_t>(twos);
  } else {
    right <<= static_cast<mp_bitcnt_t>(-twos);
  }
  const int c = cmp(left, right);
  return (c > 0) - (c < 0);
}

// -1, 0 or 1 as |a| is below, equal to or above |b|; both mantissas nonzero and not NaN.
int CompareMagnitudes(double x, int64_t ex, double y, int64_t ey) {
  x = std::fabs(x);
  y = std::fabs(y);
  if (std::isinf(x) || std::isinf(y)) return std::isinf(x) - std::isinf(y);
  if (ex == ey) return (x > y) - (x < y);
  const int64_t ox = DecimalExponent(x) + ex;
  const int64_t oy = DecimalExponent(y) + ey;
  // The orders may each be one too high; two apart, they decide.
  if (ox >= oy + 2) return 1;
  if (oy >= ox + 2) return -1;
  return CompareExactly(x, ex, y, ey);
}

// By value: zero is zero at any exponent, and the order is that of the exact numbers. False when
// either mantissa is NaN.
bool Greater(const BigValue& a, const BigValue& b) {
  const double x = a.coreValue;
  const double y = b.coreValue;
  // Normal form on both sides: the exponents alone decide when they are 3 or more apart.
  if (x >= 1 && x < 1000 && y >= 1 && y < 1000) {
    if (a.coreExponent == b.coreExponent) return x > y;
    if (a.coreExponent >= int64_t{b.coreExponent} + 3) return true;
    if (b.coreExponent >= int64_t{a.coreExponent} + 3) return false;
  }
  if (std::isnan(x) || std::isnan(y)) return false;
  const int sx = (x > 0) - (x < 0);
  const int sy = (y > 0) - (y < 0);
  if (sx != sy) return sx > sy;
  if (sx == 0) return false;
  const int c = CompareMagnitudes(x, a.coreExponent, y, b.coreExponent);
  return sx > 0 ? c > 0 : c < 0;
}

// 10^exponent as the engine's single-precision power computes it.
float PowerOfTenF(int32_t exponent) {
  return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

}  // namespace

BigValue::BigValue(double value) {
  Value(value);
}

BigValue BigValue::FromCore(double coreValue, int32_t coreExponent) {
  BigValue v;
  v.coreValue = coreValue;
  v.coreExponent = coreExponent;
  return v;
}

double BigValue::Value() {
  Regenerate();
  return coreValue;
}

void BigValue::Value(double v) {
  double value = v;
  const int64_t start = coreExponent;
  int64_t exponent = start;
  {
    StepBudget budget;
    Normalise(value, exponent, budget);
  }
  Store(*this, value, exponent, [&](int64_t at) { return Rounded(ScaleWide(v, start - at)); });
}

void BigValue::Regenerate() {
  double value = coreValue;
  int64_t exponent = coreExponent;
  // At most two steps, with no guard of its own; the 32-bit floor is as low as it goes.
  safety = static_cast<int32_t>(
      LowerToGrid(value, exponent, exponent - int64_t{std::numeric_limits<int32_t>::min()}));
  coreValue = value;
  coreExponent = Saturate(exponent);
}

void BigValue::MakeSafe() {
  Regenerate();
  Value(coreValue);
}

void BigValue::SetValue(const BigValue& v) {
  coreValue = v.coreValue;
  coreExponent = v.coreExponent;
  Regenerate();
}

void BigValue::AddValue(const BigValue& v) {
  if (coreExponent != v.coreExponent && InNormalForm(*this) && InNormalForm(v)) {
    const BigValue a = *this;
    return coreExponent > v.coreExponent ? AddInNormalForm(*this, a, v)
                                         : AddInNormalForm(*this, v, a);
  }
  const BigValue a = *this;
  double sum = 0;
  int64_t exponent = coreExponent;
  if (a.coreExponent != v.coreExponent) {
    const bool thisIsHigher = a.coreExponent > v.coreExponent;
    const BigValue& hi = thisIsHigher ? a : v;
    const BigValue& lo = thisIsHigher ? v : a;
    const int64_t gap = int64_t{hi.coreExponent} - lo.coreExponent;
    // The higher operand comes down by up to 100 decades in one step (the guard of the step by
    // step alignment), and never so far that its mantissa leaves the double range.
    int64_t k = 0;
    {
      StepBudget budget;
      k = std::min({gap, budget.Left(), Headroom(hi.coreValue)});
      budget.Take(k);
    }
    // Where the higher one stopped short, the lower one is scaled down to meet it: a part far
    // below the other's precision rounds away, instead of the higher part going to infinity.
    sum = hi.coreValue * PowerOfTen(k) + ScaleRoughly(lo.coreValue, -(gap - k));
    exponent = int64_t{hi.coreExponent} - k;
  } else {
    sum = a.coreValue + v.coreValue;
    if (std::isinf(sum) && std::isfinite(a.coreValue) && std::isfinite(v.coreValue)) {
      sum = a.coreValue / 1000 + v.coreValue / 1000;
      exponent += 3;
    }
  }
  {
    StepBudget budget;
    Normalise(sum, exponent, budget);
  }
  {
    StepBudget budget;
    budget.Take(LowerToGrid(sum, exponent, budget.Left()));
  }
  Store(*this, sum, exponent, [&](int64_t at) {
    return ScaledSum(a.coreValue, a.coreExponent - at, v.coreValue, v.coreExponent - at);
  });
}

void BigValue::SubtractValue(const BigValue& v) {
  const BigValue a = *this;
  int64_t exponent = coreExponent;
  double mine = coreValue;
  double theirs = v.coreValue;
  {
    StepBudget budget;
    if (v.coreExponent < coreExponent) {
      // Dividing only shrinks: all of the gap is applied, the guard only counts.
      const int64_t gap = int64_t{coreExponent} - v.coreExponent;
      budget.Take(std::min(gap, budget.Left()));
      theirs = ScaleRoughly(theirs, -gap);
    } else if (v.coreExponent > coreExponent) {
      // v comes down to this exponent by up to 100 decades, and not past the double range; what
      // is left of the gap lifts this operand instead.
      const int64_t gap = int64_t{v.coreExponent} - coreExponent;
      const int64_t k = std::min({gap, budget.Left(), Headroom(theirs)});
      budget.Take(k);
      theirs *= PowerOfTen(k);
      mine = ScaleRoughly(mine, -(gap - k));
      exponent = int64_t{v.coreExponent} - k;
    }
  }
  double difference = mine - theirs;
  if (std::isinf(difference) && std::isfinite(mine) && std::isfinite(theirs)) {
    difference = mine / 1000 - theirs / 1000;
    exponent += 3;
  }
  RegenerateAndNormalise(*this, difference, exponent, [&](int64_t at) {
    return ScaledSum(a.coreValue, a.coreExponent - at, -v.coreValue, v.coreExponent - at);
  });
}

void BigValue::MultiplyValue(const BigValue& v) {
  if (InNormalForm(*this) && InNormalForm(v) &&
      int64_t{coreExponent} + v.coreExponent < std::numeric_limits<int32_t>::max() - 3) {
    // A product in [1, 1e6) at a multiple of 3: no regeneration, at most one thousand off.
    const double product = coreValue * v.coreValue;
    safety = 0;
    coreExponent += v.coreExponent;
    if (product < 1000) {
      coreValue = product;
      return;
    }
    const Product exact = TwoProduct(coreValue, v.coreValue);
    coreValue = ThousandthOf(exact.hi, exact.lo);
    coreExponent += 3;
    safety = 1;
    return;
  }
  const int64_t sumOfExponents = Saturate(int64_t{coreExponent} + v.coreExponent);
  int64_t exponent = sumOfExponents;
  const double plain = coreValue * v.coreValue;
  double product = plain;
  if (std::isinf(plain) && std::isfinite(coreValue) && std::isfinite(v.coreValue)) {
    Rescale(coreValue, v.coreValue, false, product, exponent);
  }
  const int64_t rescaled = exponent - sumOfExponents;
  const double first = product;
  const double a = coreValue;
  const double b = v.coreValue;
  RegenerateAndNormalise(*this, product, exponent, [&](int64_t at) {
    const int64_t k = sumOfExponents + rescaled - at;
    if (rescaled != 0) return Scale(first, k);
    if (k > 0) {  // the smaller factor scaled up first, so that a tiny product keeps its digits
      const bool aSmaller = std::fabs(a) <= std::fabs(b);
      const Product up = ScaleWide(aSmaller ? a : b, k);
      const double other = aSmaller ? b : a;
      Product product = TwoProduct(up.hi, other);
      product.lo += up.lo * other;
      return Rounded(product);
    }
    const Product exact = TwoProduct(a, b);
    return Rounded(ScaleWide(exact.hi, k, exact.lo));
  });
}

void BigValue::DivideValue(const BigValue& v) {
  if (v.coreValue == 0) {
    const double kept = coreValue;
    const int64_t from = coreExponent;
    return RegenerateAndNormalise(*this, coreValue, coreExponent,
                                  [&](int64_t at) { return Rounded(ScaleWide(kept, from - at)); });
  }
  const int64_t difference = Saturate(int64_t{coreExponent} - v.coreExponent);
  int64_t exponent = difference;
  double quotient = coreValue / v.coreValue;
  if (std::isinf(quotient) && std::isfinite(coreValue) && std::isfinite(v.coreValue)) {
    Rescale(coreValue, v.coreValue, true, quotient, exponent);
  }
  const double first = quotient;
  const int64_t from = exponent;
  const double dividend = coreValue;
  const double divisor = v.coreValue;
  RegenerateAndNormalise(*this, quotient, exponent, [&](int64_t at) {
    const int64_t k = from - at;
    if (from != difference) return Scale(first, k);
    // The quotient of (hi + lo) by the divisor, with its rounding error from the exact remainder.
    const auto divide = [divisor](const Product& x) {
      const double q = x.hi / divisor;
      const Product back = TwoProduct(q, divisor);
      return Product{q, ((x.hi - back.hi) - back.lo + x.lo) / divisor};
    };
    // Scaled up first (a tiny quotient would lose digits) unless that leaves the double range.
    if (k > 0 && (dividend == 0 || DecimalExponent(std::fabs(dividend)) + k < kLargestPower)) {
      return Rounded(divide(ScaleWide(dividend, k)));
    }
    const Product quotient = divide({dividend, 0});
    return Rounded(ScaleWide(quotient.hi, k, quotient.lo));
  });
}

void BigValue::Ceil() {
  if (coreExponent == 0) {
    coreValue = TruncateToInteger<int32_t>(std::ceil(static_cast<float>(coreValue)));
  }
}

void BigValue::Floor() {
  if (coreExponent == 0) {
    coreValue = TruncateToInteger<int32_t>(std::floor(static_cast<float>(coreValue)));
  }
}

BigValue BigValue::Ceiled() const {
  BigValue copy = *this;
  copy.Ceil();
  return copy;
}

BigValue BigValue::Floored() const {
  BigValue copy = *this;
  copy.Floor();
  return copy;
}

BigValue operator+(const BigValue& a, const BigValue& b) {
  BigValue r = a;
  if (a.coreExponent != b.coreExponent && InNormalForm(a) && InNormalForm(b)) {
    a.coreExponent > b.coreExponent ? AddInNormalForm(r, a, b) : AddInNormalForm(r, b, a);
    return r;
  }
  r.AddValue(b);
  return r;
}

BigValue operator-(const BigValue& a, const BigValue& b) {
  BigValue r = a;
  r.SubtractValue(b);
  return r;
}

BigValue operator*(const BigValue& a, const BigValue& b) {
  BigValue r = a;
  r.MultiplyValue(b);
  return r;
}

BigValue operator/(const BigValue& a, const BigValue& b) {
  BigValue r = a;
  r.DivideValue(b);
  return r;
}

bool operator==(const BigValue& a, const BigValue& b) {
  return a.coreValue == b.coreValue && a.coreExponent == b.coreExponent;
}

bool operator>(const BigValue& a, const BigValue& b) {
  return Greater(a, b);
}

bool operator<(const BigValue& a, const BigValue& b) {
  return Greater(b, a);
}

BigValue BigValue::Min(const BigValue& a, const BigValue& b) {
  return a <= b ? a : b;
}

BigValue BigValue::Max(const BigValue& a, const BigValue& b) {
  return a >= b ? a : b;
}

BigValue BigValue::MaxValue() {
  BigValue v;
  v.Value(1);
  v.coreExponent = std::numeric_limits<int32_t>::max();
  return v;
}

namespace {

// f multiplied with itself `count` times (f itself for 1).
BigValue RepeatedProduct(const BigValue& f, int64_t count) {
  BigValue product = f;
  for (int64_t i = 1; i < count; ++i) product.MultiplyValue(f);
  return product;
}

// A finite number whose magnitude is below 1 (and not 0).
bool MagnitudeBelowOne(const BigValue& v) {
  const double magnitude = std::fabs(v.coreValue);
  if (magnitude == 0 || !std::isfinite(magnitude)) return false;
  return std::log10(magnitude) + static_cast<double>(v.coreExponent) < 0;
}

}  // namespace

BigValue BigValue::Pow(const BigValue& f, int32_t p) {
  if (p == 0) return BigValue(1.0);
  const int64_t count = p < 0 ? -int64_t{p} : int64_t{p};
  if (p > 0) return RepeatedProduct(f, count);
  // Numbers below 1 stay at exponent 0, so the powers of one below 1 soon fall under the
  // smallest double and become 0, and 1 divided by 0 leaves 1 ((0.1)^-400 would be 1, not
  // 1e400). Their reciprocal is above 1, and its powers grow in the exponent instead.
  if (count > 1 && MagnitudeBelowOne(f)) {
    BigValue reciprocal(1.0);
    reciprocal.DivideValue(f);
    return RepeatedProduct(reciprocal, count);
  }
  BigValue one(1.0);
  one.DivideValue(RepeatedProduct(f, count));
  return one;
}

BigValue BigValue::Lerp(const BigValue& a, const BigValue& b, float t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  BigValue d = b;
  d.SubtractValue(a);
  d.MultiplyValue(BigValue(static_cast<double>(t)));
  d.AddValue(a);
  return d;
}

int32_t BigValue::CompareTo(const BigValue& other) const {
  if (*this < other) return -1;
  if (*this == other) return 0;
  return 1;
}

size_t BigValue::GetHashCode() const {
  // +0.0 and -0.0 compare equal, so they must hash alike.
  const double mantissa = coreValue == 0 ? 0.0 : coreValue;
  const size_t h = std::hash<uint64_t>{}(std::bit_cast<uint64_t>(mantissa));
  return h ^ (std::hash<int32_t>{}(coreExponent) + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2));
}

double BigValue::ToDouble() const {
  return coreValue * std::pow(10.0, static_cast<double>(coreExponent));
}

float BigValue::ToFloat() const {
  return static_cast<float>(coreValue) *
         static_cast<float>(std::pow(10.0, static_cast<double>(coreExponent)));
}

int32_t BigValue::ToInt() const {
  return TruncateToInteger<int32_t>(ToDouble());
}

int64_t BigValue::ToLong() const {
  return TruncateToInteger<int64_t>(ToDouble());
}

std::string BigValue::ValueString() const {
  const Culture& culture = Culture::Current();
  if (coreExponent <= 0) return platform::FormatNumber(coreValue, "N0", culture);
  const double truncated = std::trunc(coreValue * 100) / 100;
  std::string text = platform::FormatNumber(truncated, "F2", culture);
  text += Exponent::GetExponent(coreExponent).abbr;
  return text;
}

std::string BigValue::ValueStringDecimal() const {
  if (coreValue < 100 && coreExponent == 0) {
    return platform::FormatNumber(coreValue, "F2", Culture::Current());
  }
  return ValueString();
}

std::string BigValue::ValueStringNonTruncated(int32_t numbersBeforeTruncating) const {
  if (coreExponent > 0 && coreExponent >= numbersBeforeTruncating) return ValueString();
  const Culture& culture = Culture::Current();
  if (coreExponent > 0) {
    const double whole = coreValue * static_cast<double>(PowerOfTenF(coreExponent));
    return platform::FormatNumber(whole, "N0", culture);
  }
  return platform::FormatNumber(coreValue, "N0", culture);
}

std::string BigValue::GetSimpleExponent() {
  Regenerate();
  return Exponent::To_aa_Notation(coreValue, coreExponent, "{0:0.000} {1}", &Culture::Invariant());
}

int32_t BigValue::Safety() {
  return safety;
}

void BigValue::Reflect(platform::TypeBuilder<BigValue>& type) {
  type.Field("coreValue", &BigValue::coreValue).Field("coreExponent", &BigValue::coreExponent);
}

}  // namespace velmora
