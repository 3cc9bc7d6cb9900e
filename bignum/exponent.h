// Names of big numbers: the unit name of every third power of ten from 10^0 to 10^309, the letter
// notation ("a", "b", ... "zz") for units beyond trillions, and short texts of plain integers.
//
// Everything is static and stateless; the names table is constant data, so every function here
// is thread-safe. Texts are UTF-8. A culture argument that is null means the invariant culture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/decimal/decimal.h"
#include "platform/format/culture.h"

namespace velmora {

class Exponent {
 public:
  /// One row of the names table: the power of ten and its short and long unit names.
  struct ExponentName {
    int32_t digits = 0;
    std::string_view abbr;  // "K", "M", ... "Ducn"; empty for 10^0
    std::string_view name;  // "Thousand", "Million", ... "Duocentillion"; empty for 10^0
    constexpr ExponentName(int32_t digits, std::string_view abbr, std::string_view name)
        : digits(digits), abbr(abbr), name(name) {}
    friend bool operator==(const ExponentName&, const ExponentName&) = default;
  };

  /// Exponents from this one upwards have no row of their own and map to Infinity.
  static constexpr int32_t ExponentMax = 309;

  /// Row k holds 10^(3k), k = 0..103. Row 103 (309, "Ducn") is reachable only by indexing, because
  /// GetExponent maps 309 and above to Infinity.
  static const std::array<ExponentName, 104> Exponents;
  /// (999, ".INF", "Infinity").
  static const ExponentName Infinity;

  /// Row 0 for exponent <= 0, row exponent / 3 for 1..308, Infinity from 309.
  [[nodiscard]] static const ExponentName& GetExponent(int32_t exponent);

  /// Letter notation of value x 10^exponential:
  ///  - below 10^3 the bare number (value x 10^exponential, the power in single precision);
  ///    `format` is not used then;
  ///  - otherwise the mantissa scaled into 1..999 (value x 10^(exponential mod 3)) and the unit
  ///    "K", "M", "B", "T" for groups 1 to 4 and the letter code of group - 5 from 10^15 ("a" is
  ///    10^15, "z" 10^90, "aa" 10^93, "zz" 10^2118); beyond "zz" the unit is ".INF".
  /// The number is truncated toward zero to three decimals, written with "0.####" in `culture`
  /// and cut to its first 5 characters (123.4567 -> "123.4"). The result is `format` filled with
  /// {0} = that text and {1} = the unit: (1.5, 15, "{0}{1}") -> "1.5a"; the text goes in as text,
  /// so a number format in {0:...} has no effect. Throws FormatError for a bad `format`.
  [[nodiscard]] static std::string To_aa_Notation(double value, int32_t exponential,
                                                  std::string_view format = "{0}{1}",
                                                  const platform::Culture* culture = nullptr);
  /// The same with exact decimal arithmetic for the scaling and the truncation, so that
  /// 1.2346 x 10^10 gives exactly 12.346 before the cut. The power of ten is taken in single
  /// precision and converted to a decimal. Throws OverflowError when value x 10^(exponential mod 3)
  /// exceeds the decimal range.
  [[nodiscard]] static std::string To_aa_Notation(platform::Decimal value, int32_t exponential,
                                                  std::string_view format = "{0}{1}",
                                                  const platform::Culture* culture = nullptr);

  /// Short text of an integer. 0 gives "0". An integer with fewer than `simpleBelowXdigits`
  /// digits (GetDigitCount), and every negative integer, is written in full with en-US thousands
  /// separators ("1,234", "-1,234"). A larger one becomes a mantissa and a unit right-aligned in
  /// six characters, invariant culture: 12345 -> "12.345 K", 1234567 -> " 1.235 M",
  /// 1234567890123456 -> " 1.235 b" (the mantissa form below writes 10^15 as "b").
  /// Callers pass simpleBelowXdigits of at least 5; with less, 1000..9999 give " 1.234 K" and
  /// integers below 1000 are written in full.
  [[nodiscard]] static std::string GetExponentShort(int32_t aValue, int32_t simpleBelowXdigits);
  [[nodiscard]] static std::string GetExponentShort(int64_t aValue, int32_t simpleBelowXdigits);

  /// Short text of a single-precision mantissa `value` x 10^exponent. For exponent <= 3 the bare
  /// value with "#.###" (no unit; 0 gives ""). Otherwise the value times 10^(exponent mod 3) (in
  /// single precision) with "#.###" and the unit "K", "M", "B", "T" for groups 1 to 4 and the
  /// letter code of group - 4 from 10^15 (so 10^15 is "b": this form never uses "a"); beyond "zz"
  /// ".INF". Result: `format` filled with {0} = the value's text and {1} = the unit.
  [[nodiscard]] static std::string GetExponentShort(float value, int32_t exponent,
                                                    std::string_view format,
                                                    const platform::Culture* culture);

  /// floor(float(log10(value)) + 1), in single precision: 9999999 counts 8 digits and 999999999
  /// counts 10, and the short forms rely on it. 0 counts 1 digit; negative values count 0.
  [[nodiscard]] static int32_t GetDigitCount(int64_t value);

  /// Letter code of `i`: "a".."z" for 0..25, then "aa" (26) .. "zz" (701). Throws
  /// ArgumentOutOfRangeError for negative values and values above 701.
  [[nodiscard]] static std::string GetEasyExponent(int32_t i);

  /// Name form of an unsigned integer (see ExponentExtentions): the first digits with a decimal
  /// point after the leading group, `floating` further digits, a blank and the unit name (short
  /// when `abbriviate`). A leading group of three digits stays in front of the point when
  /// `noZeroLead`, otherwise the text starts "0.". Numbers with too few digits come back in full.
  [[nodiscard]] static std::string GetExponent(uint64_t current, bool abbriviate, bool noZeroLead,
                                               int32_t floating);
};

/// Texts of unsigned 64-bit integers with unit names, two decimals truncated.
struct ExponentExtentions {
  /// 1234567 -> "1.23 M", 123456 -> "123.45 K", 999 -> "999".
  [[nodiscard]] static std::string ToStringShortName(uint64_t current);
  /// 1234567 -> "1.23 Million", 18446744073709551615 -> "18.44 Quintillion".
  [[nodiscard]] static std::string ToStringLongName(uint64_t current);
  /// Every decimal digit, no separators.
  [[nodiscard]] static std::string ToStringAllDigits(uint64_t current);
};

}  // namespace velmora
