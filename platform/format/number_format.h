// Numeric format strings: values to text with a culture, as .NET's ToString(format, provider).
//
// Standard formats, a letter and an optional precision (0-999999999):
//   "G"/"g"  general: integers in full; floating point shortest round-trip ("R" behaviour);
//            "G5" at most 5 significant digits, scientific ("E+05") when the exponent is large.
//   "F"/"f"  fixed point, precision = decimals (default 2): 2.5 "F0" -> "3".
//   "N"/"n"  as F with group separators: 1234.5678 "N2" -> "1,234.57" (en-US), "1.234,57" (de-DE).
//   "E"/"e"  scientific, precision = decimals (default 6), exponent sign and at least 3 digits:
//            12345 "E2" -> "1.23E+004".
//   "D"/"d"  integers only, precision = minimum digits: 42 "D5" -> "00042".
//   "X"/"x"  integers only, hexadecimal of the two's complement in the value's width: -1 (int32)
//            "X" -> "FFFFFFFF"; precision = minimum digits.
//   "P"/"p"  percent (value x 100), precision = decimals (default 2).
//   "C"/"c"  currency of the culture, precision = decimals (default 2).
//   "R"/"r"  floating point only: shortest round-trip text.
// Any other text is a custom pattern: "0" digit or zero, "#" digit if significant, "." decimal
// point, "," group separator (between digits) or scaling by 1000 (right before the point or the
// end), "%" (x100) and "\u2030" (x1000), "E0" "E+0" "E-0" exponents, 'quoted' and "quoted"
// literals, "\" escape, and up to three sections "positive;negative;zero".
//
// Rounding is half away from zero on the decimal digits. Floating-point values start from their
// shortest round-trip digits (so 1.005 "F2" -> "1.01"), custom patterns from 15 significant digits
// (7 for float), as .NET does. NaN and infinities give the culture's symbols whatever the format.
// Negative values that round to zero keep their sign for floating point ("-0.00"), as .NET does;
// integers never show "-0".
//
// Errors: a standard letter the value's kind does not support ("D" on a double, "Q") or a
// precision above 999999999 throws FormatError("Format specifier was invalid.").
// All functions are thread-safe.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/format/culture.h"

namespace velmora::platform {

// What a digit sequence stands for; it decides which standard formats apply and how "G" behaves.
enum class NumberKind : std::uint8_t {
  Integer,        // exact whole number: "D" allowed, "G" never switches to scientific by default
  FloatingPoint,  // binary floating point: "R" allowed, a rounded-away zero keeps its sign
  Decimal,        // exact decimal: "G" without precision prints every given digit, never scientific
};

// A number as decimal digits: value = 0.d1 d2 d3 ... x 10^scale, with the sign apart.
// digits: ASCII '0'-'9' without leading zeros, empty for zero; trailing zeros are kept as given
// (they matter only for NumberKind::Decimal under "G"). Types outside this folder (big integers,
// exact decimals) describe their value this way and call FormatNumber below.
// Example: 1234.5 is digits "12345", scale 4; 0.05 is "5", scale -1.
struct DecimalDigits {
  std::string_view digits;
  int scale = 0;
  bool negative = false;
  NumberKind kind = NumberKind::Integer;
};

// Formats a digit sequence with a standard or custom format. "X" is not available here (it needs
// the binary value) and throws FormatError; "R" gives all digits of an Integer, the given digits
// of a FloatingPoint value, and throws FormatError for a Decimal.
[[nodiscard]] std::string FormatNumber(const DecimalDigits& number, std::string_view format,
                                       const Culture& culture);

// Formats an arithmetic value (not bool; char types count as integers). The width and signedness
// of T decide "X" output. An empty format means "G".
template <class T>
requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>) [[nodiscard]] std::string
    FormatNumber(T value, std::string_view format, const Culture& culture);

// Same, appending to `out` (no temporary text); used by composite formatting.
void AppendSigned(std::string& out, std::int64_t value, int bits, std::string_view format,
                  const Culture& culture);
void AppendUnsigned(std::string& out, std::uint64_t value, int bits, std::string_view format,
                    const Culture& culture);
void AppendDouble(std::string& out, double value, std::string_view format, const Culture& culture);
void AppendFloat(std::string& out, float value, std::string_view format, const Culture& culture);
void AppendDigits(std::string& out, const DecimalDigits& number, std::string_view format,
                  const Culture& culture);

// ---- template definition ----

template <class T>
requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>) std::string
    FormatNumber(T value, std::string_view format, const Culture& culture) {
  std::string out;
  if constexpr (std::is_same_v<T, float>) {
    AppendFloat(out, value, format, culture);
  } else if constexpr (std::is_floating_point_v<T>) {
    AppendDouble(out, static_cast<double>(value), format, culture);
  } else if constexpr (std::is_signed_v<T>) {
    AppendSigned(out, static_cast<std::int64_t>(value), static_cast<int>(sizeof(T) * 8), format,
                 culture);
  } else {
    AppendUnsigned(out, static_cast<std::uint64_t>(value), static_cast<int>(sizeof(T) * 8), format,
                   culture);
  }
  return out;
}

}  // namespace velmora::platform
