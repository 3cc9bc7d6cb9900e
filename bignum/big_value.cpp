#include "bignum/big_value.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "bignum/exponent.h"
#include "core/log/dev_log.h"
#include "platform/format/culture.h"
#include "platform/format/number_format.h"
#include "platform/registry/type_registry.h"

namespace velmora {
namespace {

using platform::Culture;

constexpr int32_t kSafetyLimit = 100;

// Per thread rather than per process: the operations reset it at the start of each loop group,
// so nothing is shared between threads, and a process-wide counter would be a data race.
thread_local int32_t safety = 0;

bool MayStep() {
  return safety < kSafetyLimit;
}

void CountStep() {
  if (++safety == kSafetyLimit) DevLog::LogWarning("BigValue", "BigValue Safety triggered!");
}

// Lowering an exponent one decade at a time must stop at the 32-bit floor.
bool OffGrid(int32_t exponent) {
  return exponent % 3 != 0 && exponent > std::numeric_limits<int32_t>::min();
}

int32_t Saturate(int64_t exponent) {
  if (exponent > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (exponent < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(exponent);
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

// Scales `mantissa` from exponent `from` to exponent `to` one decade per step. When the guard
// stops the steps early, the rest of the scaling is applied at once, so that the mantissa still
// stands for the same number at `to` (otherwise a sum would add it at the wrong magnitude).
double AlignMantissa(double mantissa, int32_t from, int32_t to) {
  safety = 0;
  int64_t exponent = from;
  while (exponent > to && MayStep()) {
    mantissa *= 10;
    --exponent;
    CountStep();
  }
  while (exponent < to && MayStep()) {
    mantissa /= 10;
    ++exponent;
    CountStep();
  }
  if (exponent != to) mantissa *= std::pow(10.0, static_cast<double>(exponent - to));
  return mantissa;
}

// A mantissa brought below 10 for comparison; below 10 (zero and negatives too) unchanged.
struct Reduced {
  double mantissa;
  int64_t exponent;
};

Reduced Reduce(const BigValue& v) {
  Reduced r{v.coreValue, v.coreExponent};
  safety = 0;
  while (r.mantissa >= 10 && MayStep()) {
    r.mantissa /= 10;
    ++r.exponent;
    CountStep();
  }
  // Past the guard, finish in one go: a mantissa left at 10 or more would be compared by the
  // wrong exponent.
  if (r.mantissa >= 10 && std::isfinite(r.mantissa)) {
    const int64_t k = static_cast<int64_t>(std::floor(std::log10(r.mantissa)));
    r.mantissa /= std::pow(10.0, static_cast<double>(k));
    r.exponent += k;
    if (r.mantissa >= 10) {
      r.mantissa /= 10;
      ++r.exponent;
    }
  }
  return r;
}

bool Greater(const BigValue& a, const BigValue& b) {
  if (a.coreExponent == b.coreExponent) return a.coreValue > b.coreValue;
  const Reduced ra = Reduce(a);
  const Reduced rb = Reduce(b);
  if (ra.exponent == rb.exponent) return ra.mantissa > rb.mantissa;
  return ra.exponent > rb.exponent;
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
  safety = 0;
  coreValue = v;
  while (coreValue >= 1000 && MayStep()) {
    coreValue /= 1000;
    coreExponent = Saturate(int64_t{coreExponent} + 3);
    CountStep();
  }
  if (coreValue < 1) {
    while (coreExponent >= 3 && MayStep()) {
      coreValue *= 1000;
      coreExponent -= 3;
      CountStep();
      if (coreValue >= 1) break;
    }
  }
  while (OffGrid(coreExponent) && MayStep()) {
    coreValue *= 10;
    coreExponent -= 1;
    CountStep();
  }
  while (coreExponent < 0 && MayStep()) {
    coreValue /= 10;
    coreExponent += 1;
    CountStep();
  }
}

void BigValue::Regenerate() {
  safety = 0;
  while (OffGrid(coreExponent)) {
    coreExponent -= 1;
    coreValue *= 10;
    ++safety;
  }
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
  double sum = 0;
  if (coreExponent != v.coreExponent) {
    const bool thisIsHigher = coreExponent > v.coreExponent;
    const BigValue& hi = thisIsHigher ? *this : v;
    const BigValue& lo = thisIsHigher ? v : *this;
    const double loMantissa = lo.coreValue;
    const int32_t loExponent = lo.coreExponent;
    sum = AlignMantissa(hi.coreValue, hi.coreExponent, loExponent) + loMantissa;
    coreExponent = loExponent;
  } else {
    sum = coreValue + v.coreValue;
  }
  Value(sum);
  safety = 0;
  while (OffGrid(coreExponent) && MayStep()) {
    coreValue *= 10;
    coreExponent -= 1;
    CountStep();
  }
}

void BigValue::SubtractValue(const BigValue& v) {
  coreValue -= AlignMantissa(v.coreValue, v.coreExponent, coreExponent);
  Regenerate();
  Value(coreValue);
}

void BigValue::MultiplyValue(const BigValue& v) {
  coreExponent = Saturate(int64_t{coreExponent} + v.coreExponent);
  coreValue *= v.coreValue;
  Regenerate();
  Value(coreValue);
}

void BigValue::DivideValue(const BigValue& v) {
  if (v.coreValue != 0) {
    coreExponent = Saturate(int64_t{coreExponent} - v.coreExponent);
    coreValue /= v.coreValue;
  }
  Regenerate();
  Value(coreValue);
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

BigValue BigValue::Pow(const BigValue& f, int32_t p) {
  if (p == 0) return BigValue(1.0);
  BigValue product = f;
  const int64_t count = p < 0 ? -int64_t{p} : int64_t{p};
  for (int64_t i = 1; i < count; ++i) {
    product.coreValue *= f.coreValue;
    product.coreExponent = Saturate(int64_t{product.coreExponent} + f.coreExponent);
    product.Regenerate();
    product.Value(product.coreValue);
  }
  if (p > 0) return product;
  BigValue one(1.0);
  one.DivideValue(product);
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
