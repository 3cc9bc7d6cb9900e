// BigInt: an arbitrary-size whole number for game values that outgrow 64 bits (currencies,
// scores), on GMP's mpz_class.
//
// The arithmetic operators change their left operand: `a + b` adds b into a and returns a itself
// (a reference to the same object), so `BigInt& c = a + 5;` makes c and a one object, and
// `a + 5; a + 5;` adds ten. On a temporary left operand (`BigInt(2) + 3`) the result is that
// temporary, moved out. Right operands are BigInts or any plain integer type.
//
// Comparisons never modify their operands and accept plain integers on either side. Equality is
// by value.
//
// Display texts use the platform's current culture unless a culture is passed; a null culture
// means the invariant culture. Not thread-safe per object (as any mutable value); distinct
// objects may be used on different threads.
//
// GMP rather than Boost.Multiprecision: the same exact semantics with far faster multiplication
// of long numbers, and it is already a platform dependency.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <gmpxx.h>

#include "platform/format/culture.h"

namespace velmora {

namespace platform {
template <class T>
class TypeBuilder;
class TypeRegistry;
}  // namespace platform

/// Plain integer operands of BigInt (bool and character types excluded).
template <class T>
concept BigIntOperand = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                        !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                        !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

class BigInt;
/// Anything that may stand right of a BigInt operator.
template <class R>
concept BigIntRightOperand = std::same_as<R, BigInt> || BigIntOperand<R>;

class BigInt {
 public:
  /// Decimal text of the value while the engine saves the object and after it has loaded it;
  /// engine-serialised under the name "saveString". Not kept up to date otherwise.
  std::string saveString;

  BigInt() = default;
  explicit BigInt(const mpz_class& value) : value_(value) {}
  explicit BigInt(mpz_class&& value) : value_(std::move(value)) {}
  template <BigIntOperand T>
  explicit BigInt(T value) {
    if constexpr (std::signed_integral<T>) {
      Assign(static_cast<int64_t>(value));
    } else {
      Assign(static_cast<uint64_t>(value));
    }
  }

  /// The wrapped integer.
  [[nodiscard]] const mpz_class& Value() const { return value_; }
  operator const mpz_class&() const { return value_; }  // NOLINT(google-explicit-constructor)

  /// ---- arithmetic into the left operand ----
  friend BigInt& operator+(BigInt& me, const BigInt& other);
  friend BigInt& operator-(BigInt& me, const BigInt& other);
  friend BigInt& operator*(BigInt& me, const BigInt& other);
  /// Quotient truncated toward zero. Throws platform::DivideByZeroError for a zero divisor; `me`
  /// is unchanged then.
  friend BigInt& operator/(BigInt& me, const BigInt& other);

  template <BigIntOperand T>
  friend BigInt& operator+(BigInt& me, T other) {
    return me.Apply(Op::Add, other);
  }
  template <BigIntOperand T>
  friend BigInt& operator-(BigInt& me, T other) {
    return me.Apply(Op::Subtract, other);
  }
  template <BigIntOperand T>
  friend BigInt& operator*(BigInt& me, T other) {
    return me.Apply(Op::Multiply, other);
  }
  template <BigIntOperand T>
  friend BigInt& operator/(BigInt& me, T other) {
    return me.Apply(Op::Divide, other);
  }

  /// Temporaries on the left: the same operation, the temporary moved out as the result.
  template <BigIntRightOperand R>
  friend BigInt operator+(BigInt&& me, const R& other) {
    return std::move(me + other);
  }
  template <BigIntRightOperand R>
  friend BigInt operator-(BigInt&& me, const R& other) {
    return std::move(me - other);
  }
  template <BigIntRightOperand R>
  friend BigInt operator*(BigInt&& me, const R& other) {
    return std::move(me * other);
  }
  template <BigIntRightOperand R>
  friend BigInt operator/(BigInt&& me, const R& other) {
    return std::move(me / other);
  }

  /// `me` raised to `other`, written into `me`. Throws platform::ArgumentOutOfRangeError for a
  /// negative exponent; `me` is unchanged then.
  static BigInt& Pow(BigInt& me, int32_t other);

  /// ---- comparison ----
  friend std::strong_ordering operator<=>(const BigInt& a, const BigInt& b);
  friend bool operator==(const BigInt& a, const BigInt& b);
  template <BigIntOperand T>
  friend std::strong_ordering operator<=>(const BigInt& a, T b) {
    return a.CompareTo(BigInt(b)) <=> 0;
  }
  template <BigIntOperand T>
  friend bool operator==(const BigInt& a, T b) {
    return a.CompareTo(BigInt(b)) == 0;
  }

  /// -1, 0 or 1.
  [[nodiscard]] int32_t CompareTo(const BigInt& other) const;
  [[nodiscard]] bool Equals(const BigInt& other) const { return CompareTo(other) == 0; }
  /// False for null.
  [[nodiscard]] bool Equals(const BigInt* other) const {
    return other != nullptr && Equals(*other);
  }
  /// A hash of the value, equal for equal values.
  [[nodiscard]] size_t GetHashCode() const;

  // ---- digits and texts ----

  /// Number of decimal digits of the magnitude: 0 and 9 have 1, 10 has 2, 10^20 has 21, -123
  /// has 3. Exact for every size.
  [[nodiscard]] int32_t DigitCount() const;

  /// Decimal digits with a leading "-" when negative; culture-independent.
  [[nodiscard]] std::string ToString() const;
  /// The value with a standard or custom number format ("N0", "E4", "#,##0") in the current
  /// culture. Hexadecimal ("X") is not offered. Throws platform::FormatError for a bad format.
  [[nodiscard]] std::string ToString(std::string_view format) const;
  /// The same in `culture`; also makes BigInt a composite-format argument.
  [[nodiscard]] std::string ToString(std::string_view format,
                                     const platform::Culture& culture) const;

  /// Short text with a unit suffix, current culture: below 1000 (negative values included) the
  /// whole number with group separators ("999", "-5,000,000"); otherwise thousands truncated to two
  /// decimals and the short unit name of their power: 123456 -> "123.45K", 1234567 -> "1.23M",
  /// 999999999 -> "999.99M"; from 10^309 the unit is ".INF".
  [[nodiscard]] std::string ToFormattedString() const;

  /// Letter notation (Exponent::To_aa_Notation, exact decimal form) of the value's scientific
  /// form with five significant digits in the current culture: 12345678901 with "{0}{1}" gives
  /// "12.34B".
  [[nodiscard]] std::string GetSimpleExponent(std::string_view format,
                                              const platform::Culture* formatProvider) const;

  // ---- text forms for saving ----

  /// XML form: the element's text is ToString().
  [[nodiscard]] std::string WriteXml() const { return ToString(); }
  /// Reads an element's text: optional blanks and sign around decimal digits. Throws
  /// platform::FormatError for any other text; the value is unchanged then.
  void ReadXml(std::string_view text);

  /// Engine serialisation callbacks: before saving saveString = ToString(); after loading the
  /// value = saveString parsed as ReadXml does (FormatError on bad text, value unchanged).
  void OnBeforeSerialize();
  void OnAfterDeserialize();

  /// The text form shared by ReadXml and OnAfterDeserialize; throws platform::FormatError.
  [[nodiscard]] static BigInt Parse(std::string_view text);

  /// Type registry declaration: the field "saveString" and the two callbacks by name.
  static void Reflect(platform::TypeBuilder<BigInt>& type);

 private:
  enum class Op { Add, Subtract, Multiply, Divide };
  template <BigIntOperand T>
  BigInt& Apply(Op op, T other) {
    if constexpr (std::signed_integral<T>) {
      return ApplySigned(op, static_cast<int64_t>(other));
    } else {
      return ApplyUnsigned(op, static_cast<uint64_t>(other));
    }
  }
  BigInt& ApplySigned(Op op, int64_t other);
  BigInt& ApplyUnsigned(Op op, uint64_t other);
  void Assign(int64_t value);
  void Assign(uint64_t value);

  mpz_class value_;
};

}  // namespace velmora

template <>
struct std::hash<velmora::BigInt> {
  size_t operator()(const velmora::BigInt& value) const noexcept { return value.GetHashCode(); }
};
