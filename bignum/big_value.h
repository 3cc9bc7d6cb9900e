// BigValue: a compact large number, coreValue x 10^coreExponent, for game values beyond the range
// or the readable size of a double.
//
// Normal form (what the normalising setter, Value(double), produces): coreExponent is a multiple
// of 3 and not negative, so it maps onto the unit names (K, M, B, ...); a positive number with
// coreExponent > 0 has 1 <= coreValue < 1000; numbers below 1 stay at exponent 0 (0.5 is
// (0.5, 0)); negative numbers end at exponent 0 with the whole value in coreValue (-2000000 is
// (-2000000, 0)).
//
// Every normalising loop counts its steps in one shared step counter and stops at 100 steps,
// writing the warning "BigValue Safety triggered!" (category "BigValue"); the value is then
// correct but may be left outside normal form (1e308 ends as (1e8, 300)). No operation fails.
// The counter is kept per thread, so distinct values may be used on different threads.
//
// Exponent arithmetic saturates at the 32-bit limits instead of wrapping around: MaxValue() times
// anything above 1 stays at the largest exponent.
//
// The double range: no step scales a finite mantissa past the largest double. Where the guard
// stops an alignment, the operand left behind is scaled down to meet the other (so (2.5, 330) +
// 100 is (2500, 327), the balance kept); a result is infinite or NaN only when an operand is.
//
// The loops' step counts are computed at once and the mantissa once at the result's exponent, so
// results are those of the steps in exact arithmetic, to within a unit in the last place (a result
// on a unit boundary may come out as the same number in the neighbouring unit).
//
// Display texts use the platform's current culture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

namespace platform {
template <class T>
class TypeBuilder;
}  // namespace platform

class BigValue {
 public:
  /// The mantissa and the power of ten; engine-serialised under these names.
  double coreValue = 0;
  int32_t coreExponent = 0;

  /// (0, 0).
  BigValue() = default;
  /// Implicit conversion from double: (0, 0) given `value` through the normalising setter.
  BigValue(double value);  // NOLINT(google-explicit-constructor)
  /// The two fields as given, not normalised: FromCore(5, 3) is 5000.
  [[nodiscard]] static BigValue FromCore(double coreValue, int32_t coreExponent);

  /// ---- fields and the normalising setter ----
  [[nodiscard]] double CoreValue() const { return coreValue; }
  void CoreValue(double v) { coreValue = v; }
  [[nodiscard]] int32_t CoreExponent() const { return coreExponent; }
  void CoreExponent(int32_t e) { coreExponent = e; }

  /// Regenerates, then returns the mantissa coreValue (not the whole number).
  [[nodiscard]] double Value();
  /// The normalising setter, starting from the current coreExponent: Value(7) on (5, 3) gives
  /// (7, 3), that is 7000.
  void Value(double v);
  [[nodiscard]] double value() { return Value(); }
  void value(double v) { Value(v); }

  /// ---- changing this value ----
  /// Copies both fields of v, then regenerates (no full normalisation).
  void SetValue(const BigValue& v);
  void AddValue(const BigValue& v);
  void SubtractValue(const BigValue& v);
  void MultiplyValue(const BigValue& v);
  /// Dividing by a value whose mantissa is 0 leaves the number unchanged.
  void DivideValue(const BigValue& v);
  /// Lowers the exponent to a multiple of 3 (toward minus infinity), scaling the mantissa.
  void Regenerate();
  /// Regenerate, then the normalising setter.
  void MakeSafe();
  /// At exponent 0 only: the mantissa, as a single-precision value, rounded up (down) to a whole
  /// number in the 32-bit range (NaN gives 0); other values are unchanged.
  void Ceil();
  void Floor();

  /// ---- values from values ----
  friend BigValue operator+(const BigValue& a, const BigValue& b);
  friend BigValue operator-(const BigValue& a, const BigValue& b);
  friend BigValue operator*(const BigValue& a, const BigValue& b);
  friend BigValue operator/(const BigValue& a, const BigValue& b);

  /// Field by field, no normalisation: (1000, 0) != (1, 3).
  friend bool operator==(const BigValue& a, const BigValue& b);
  friend bool operator!=(const BigValue& a, const BigValue& b) { return !(a == b); }
  /// By value, exactly: zero is zero at any exponent, negatives below it, and unnormalised fields
  /// ((2500, 327), a tiny quotient at a negative exponent) order as the numbers they stand for.
  /// Neither (1000, 0) < (1, 3) nor (1000, 0) > (1, 3); false when a mantissa is NaN.
  friend bool operator<(const BigValue& a, const BigValue& b);
  friend bool operator>(const BigValue& a, const BigValue& b);
  friend bool operator<=(const BigValue& a, const BigValue& b) { return a < b || a == b; }
  friend bool operator>=(const BigValue& a, const BigValue& b) { return a > b || a == b; }

  [[nodiscard]] static BigValue Min(const BigValue& a, const BigValue& b);
  [[nodiscard]] static BigValue Max(const BigValue& a, const BigValue& b);
  /// (1, 2147483647).
  [[nodiscard]] static BigValue MaxValue();
  /// f multiplied with itself |p| times (the value 1 for p = 0; f itself, unnormalised, for p = 1);
  /// for a negative p, 1 divided by that product, except for an f of magnitude below 1 (whose
  /// powers would fall below the double range on the way): the power of its reciprocal 1 / f.
  /// Takes |p| - 1 steps.
  [[nodiscard]] static BigValue Pow(const BigValue& f, int32_t p);
  /// a for t <= 0, b for t >= 1, otherwise a + (b - a) x t.
  [[nodiscard]] static BigValue Lerp(const BigValue& a, const BigValue& b, float t);
  [[nodiscard]] BigValue Ceiled() const;
  [[nodiscard]] BigValue Floored() const;

  [[nodiscard]] bool Equals(const BigValue& other) const { return *this == other; }
  /// False for null.
  [[nodiscard]] bool Equals(const BigValue* other) const {
    return other != nullptr && *this == *other;
  }
  /// -1 if this < other, 0 if this == other, otherwise 1.
  [[nodiscard]] int32_t CompareTo(const BigValue& other) const;
  [[nodiscard]] size_t GetHashCode() const;

  /// ---- conversions (out-of-range results saturate; NaN gives 0 for the integers) ----
  [[nodiscard]] double ToDouble() const;
  [[nodiscard]] float ToFloat() const;
  [[nodiscard]] int32_t ToInt() const;
  [[nodiscard]] int64_t ToLong() const;

  /// ---- display texts (current culture) ----
  /// At exponent <= 0 the mantissa with group separators and no decimals ("N0"); otherwise the
  /// mantissa truncated to two decimals ("F2") and the short unit name: (123.456, 6) -> "123.45M",
  /// MaxValue() -> "1.00.INF".
  [[nodiscard]] std::string ValueString() const;
  /// Below 100 at exponent 0 two decimals ("12.50"); otherwise ValueString().
  [[nodiscard]] std::string ValueStringDecimal() const;
  /// ValueString() from exponent `numbersBeforeTruncating` upwards; below it the whole number
  /// with group separators (the power of ten in single precision).
  [[nodiscard]] std::string ValueStringNonTruncated(int32_t numbersBeforeTruncating) const;
  /// Regenerates, then the letter notation in the invariant culture: "1.234 K" for 1234, the
  /// bare mantissa below 1000.
  [[nodiscard]] std::string GetSimpleExponent();

  /// The shared step counter as the last normalising loop left it (100 after the guard stopped a
  /// pass). For diagnostics and tests.
  [[nodiscard]] static int32_t Safety();

  /// Type registry declaration: the fields "coreValue" and "coreExponent".
  static void Reflect(platform::TypeBuilder<BigValue>& type);
};

}  // namespace velmora

template <>
struct std::hash<velmora::BigValue> {
  size_t operator()(const velmora::BigValue& value) const noexcept { return value.GetHashCode(); }
};
