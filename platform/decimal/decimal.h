#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/format/culture.h"

namespace velmora::platform {

// The symbols a culture uses when numbers are read from text.
struct DecimalSymbols {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  std::string negativeSign = "-";
  std::string positiveSign = "+";
};

// An exact decimal number: a 96-bit unsigned integer mantissa, a sign and a scale of 0 to 28
// decimal places, so the value is +-mantissa / 10^scale (largest magnitude
// 79228162514264337593543950335).
//
// Arithmetic is exact while the exact result fits; otherwise the result keeps as many decimal
// places as fit in 96 bits and is rounded half to even. Results that do not fit at scale 0 throw
// OverflowError; division by zero throws DivideByZeroError (platform/errors). Equal values compare
// equal whatever their scale (1.0 == 1.00), but the scale is kept and shows in ToString ("1.00").
//
// Why an own type: the short number notation depends on decimal arithmetic with exactly these
// semantics (scale carried through multiplication, truncation to a number of places, conversion
// from single precision at 7 significant digits). Boost's cpp_dec_float is a floating type with a
// different precision and rounding model, and no Debian library offers this fixed 96-bit form.
// Intermediate products use Boost.Multiprecision's fixed 256-bit integer, so no operation
// allocates.
//
// Plain value; every operation is thread-safe.
class Decimal {
 public:
  static constexpr int kMaxScale = 28;

  constexpr Decimal() = default;
  template <std::integral T>
  requires(!std::same_as<T, bool>) constexpr Decimal(
      T value) {  // NOLINT(google-explicit-constructor): integers are exact decimals
    if constexpr (std::signed_integral<T>) {
      negative_ = value < 0;
      lo_ = negative_ ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else {
      lo_ = static_cast<uint64_t>(value);
    }
  }

  // +-mantissa / 10^scale. No value when the mantissa needs more than 96 bits or the scale is
  // outside 0..28.
  [[nodiscard]] static std::optional<Decimal> FromParts(unsigned __int128 mantissa, bool negative,
                                                        int scale);

  // The single-precision value rounded (half to even) to 7 significant digits, with trailing zeros
  // removed: 0.1f gives 0.1, 10f gives 10. Magnitudes below 5e-29 give 0. Throws
  // OverflowError for magnitudes of 7.9228163e28 and above, infinities and NaN.
  [[nodiscard]] static Decimal FromFloat(float value);
  // As FromFloat, with 15 significant digits.
  [[nodiscard]] static Decimal FromDouble(double value);

  // Reads an optional leading or trailing sign, integer digits with group separators, an optional
  // decimal separator with fractional digits, and surrounding white space. Digits beyond what fits
  // are rounded half to even. No value for any other text, or when the value is out of range.
  [[nodiscard]] static std::optional<Decimal> TryParse(std::string_view text,
                                                       const DecimalSymbols& symbols = {});

  [[nodiscard]] unsigned __int128 Mantissa() const {
    return (static_cast<unsigned __int128>(hi_) << 64) | lo_;
  }
  [[nodiscard]] int Scale() const { return scale_; }
  [[nodiscard]] bool IsNegative() const { return negative_; }
  [[nodiscard]] bool IsZero() const { return hi_ == 0 && lo_ == 0; }

  // The mantissa's decimal digits without sign or point ("0" for zero).
  [[nodiscard]] std::string MantissaDigits() const;
  // Invariant text: "-", integer digits, "." and exactly Scale() fractional digits ("-12.340").
  [[nodiscard]] std::string ToString() const;
  // Text with a standard or custom number format (platform/format/number_format.h) in `culture`,
  // rounding half away from zero: "0.####" gives 12.346 for 12.3460. An empty format writes every
  // place of the scale, as ToString() does, with the culture's symbols. Throws FormatError for a
  // format a decimal does not support ("X", "R", "D").
  [[nodiscard]] std::string ToString(std::string_view format, const Culture& culture) const;
  // The nearest double.
  [[nodiscard]] double ToDouble() const;

  // Drops the fractional part (toward zero).
  [[nodiscard]] static Decimal Truncate(Decimal value);
  // Drops every decimal place after the first `decimals` (toward zero); a value with fewer places
  // is returned as it is. Never overflows.
  [[nodiscard]] static Decimal Truncate(Decimal value, int decimals);

  friend Decimal operator+(Decimal a, Decimal b);
  friend Decimal operator-(Decimal a, Decimal b);
  friend Decimal operator*(Decimal a, Decimal b);
  friend Decimal operator/(Decimal a, Decimal b);
  friend Decimal operator-(Decimal a);
  Decimal& operator+=(Decimal other) { return *this = *this + other; }
  Decimal& operator-=(Decimal other) { return *this = *this - other; }
  Decimal& operator*=(Decimal other) { return *this = *this * other; }
  Decimal& operator/=(Decimal other) { return *this = *this / other; }

  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

 private:
  uint64_t lo_ = 0;  // low 64 bits of the mantissa
  uint32_t hi_ = 0;  // high 32 bits of the mantissa
  int32_t scale_ = 0;
  bool negative_ = false;  // never set for zero
};

}  // namespace velmora::platform
