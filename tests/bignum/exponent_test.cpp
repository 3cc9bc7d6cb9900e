/*
 * Pins the exact text that the Exponent functions give for powers of ten, doubles, decimals and
 * integers. The first tests fix the lookups, from power of ten to unit row and from index to
 * letter code; the later ones run whole numbers through the formatters that put such units behind
 * a scaled number. Tests walk tables of inputs and expected strings, and the row's input is often
 * streamed into the message because a failed EXPECT lets the loop go on. Where a function takes a
 * culture, each row runs with nullptr for the invariant text and with German for the decimal
 * comma.
 */
#include "bignum/exponent.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/decimal/decimal.h"
#include "platform/errors/errors.h"
#include "platform/format/culture.h"

namespace velmora {
namespace {

using platform::Culture;
using platform::Decimal;
using platform::ScopedCulture;

const Culture* German() {
  return Culture::Find("de-DE");
}

// Unwraps the parse result unchecked, so the text must be a valid Decimal. Starting from text
// keeps 1.005 exact, which a double literal could not.
Decimal Dec(std::string_view text) {
  return Decimal::TryParse(text).value();
}

TEST(ExponentTest, NamesTableHasEveryThirdPowerWithDistinctNames) {
  std::set<std::string_view> abbrs;
  std::set<std::string_view> names;
  for (size_t k = 0; k < Exponent::Exponents.size(); ++k) {
    const Exponent::ExponentName& row = Exponent::Exponents[k];
    EXPECT_EQ(row.digits, static_cast<int32_t>(3 * k));
    // Row 0 covers numbers below a thousand and has no unit, so it stays out of the checks for
    // non-empty and distinct labels.
    if (k == 0) continue;
    EXPECT_FALSE(row.abbr.empty()) << k;
    abbrs.insert(row.abbr);
    names.insert(row.name);
  }
  // Sets drop duplicates: of 104 rows, row 0 is left out, so a repeated label would bring a count
  // below 103.
  EXPECT_EQ(abbrs.size(), 103u);
  EXPECT_EQ(names.size(), 103u);

  struct Row {
    size_t k;
    std::string_view abbr;
    std::string_view name;
  };
  const Row rows[] = {
      {0, "", ""},
      {1, "K", "Thousand"},
      {5, "Qn", "Quadrillion"},
      {12, "Und", "Undecillion"},
      {26, "Qnv", "Quinquavigintillion"},
      {41, "Qug", "Quadragintillion"},
      {63, "Dus", "Duosexagintillio"},
      {71, "Seg", "Septuagintillion"},
      {101, "Cen", "Centillion"},
      {102, "Uncn", "Uncentillion"},
      {103, "Ducn", "Duocentillion"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Exponent::Exponents[r.k].abbr, r.abbr) << r.k;
    EXPECT_EQ(Exponent::Exponents[r.k].name, r.name) << r.k;
  }
}

TEST(ExponentTest, GetExponentMapsOntoRowsAndInfinity) {
  // The exponent is rounded down to a multiple of 3, so 5 gives K (10^3) and 308 gives row 102
  // (10^306). Negative exponents share the row without a unit. From ExponentMax, 309, the infinity
  // row is returned, although the table itself has a row for 10^309.
  const std::pair<int32_t, std::string_view> cases[] = {
      {std::numeric_limits<int32_t>::min(), ""},
      {-3, ""},
      {0, ""},
      {2, ""},
      {3, "K"},
      {5, "K"},
      {6, "M"},
      {308, "Uncn"},
      {309, ".INF"},
      {std::numeric_limits<int32_t>::max(), ".INF"},
  };
  for (const auto& [exponent, abbr] : cases) {
    EXPECT_EQ(Exponent::GetExponent(exponent).abbr, abbr) << exponent;
  }
  EXPECT_EQ(Exponent::GetExponent(309), (Exponent::ExponentName{999, ".INF", "Infinity"}));
  EXPECT_EQ(Exponent::ExponentMax, 309);
}

TEST(ExponentTest, LetterCodesCoverAToZz) {
  // There are 26 one-letter codes followed by 26 x 26 two-letter codes, 702 in all, so the last
  // valid index is 701. For 700, taking off the first 26 leaves 674 = 25 x 26 + 24, which is "z"
  // then "y".
  const std::pair<int32_t, std::string_view> cases[] = {
      {0, "a"}, {25, "z"}, {26, "aa"}, {51, "az"}, {52, "ba"}, {700, "zy"}, {701, "zz"},
  };
  for (const auto& [i, code] : cases) EXPECT_EQ(Exponent::GetEasyExponent(i), code) << i;
  // 702 is the first index past "zz"; it must throw rather than wrap round or grow a third letter.
  EXPECT_THROW((void)Exponent::GetEasyExponent(702), platform::ArgumentOutOfRangeError);
  EXPECT_THROW((void)Exponent::GetEasyExponent(-1), platform::ArgumentOutOfRangeError);
}

// The number meant is value x 10^exponential. In the format, {0} takes the number text and {1} the
// unit.
struct NotationCase {
  double value;
  int32_t exponential;
  std::string_view format;
  std::string_view invariant;
  std::string_view german;
};

// Letters start at 10^15, so the code index is (exponent - 15) / 3: 18 gives 1 and "b", 93 gives
// 26 and "aa", 2118 gives 701 and "zz". At 2121 the index would be 702, so the infinity label
// appears instead of an exception.
TEST(ExponentTest, LetterNotationOfDoubles) {
  // The number text is cut, not rounded, to five characters, with sign and point counted: 12.3456
  // at exponent 4 is 123.456 K and shows as 123.4K, while -1.2345 K shows as -1.23.
  const NotationCase cases[] = {
      {1.5, 15, "{0}{1}", "1.5a", "1,5a"},
      {1.234, 3, "{0:0.000} {1}", "1.234 K", "1,234 K"},  // {0} is text: no number format
      {7.5, 1, "{0}{1}", "75", "75"},
      {999.9999, 0, "{0}{1}", "999.9", "999,9"},  // truncated to 999.999, cut to five characters
      {1, 12, "{0} {1}", "1 T", "1 T"},
      {12.3456, 4, "{0}{1}", "123.4K", "123,4K"},
      {1, 18, "{0}{1}", "1b", "1b"},
      {1, 90, "{0}{1}", "1z", "1z"},
      {1, 93, "{0}{1}", "1aa", "1aa"},
      {1, 2118, "{0}{1}", "1zz", "1zz"},
      {1, 2121, "{0}{1}", "1.INF", "1.INF"},  // past the letter codes
      {5, -1, "{0}{1}", "0.5", "0,5"},
      {-1.5, 6, "{0}{1}", "-1.5M", "-1,5M"},
      {-1.2345, 3, "[{0}|{1}]", "[-1.23|K]", "[-1,23|K]"},
      {1.005, 0, "{0}{1}", "1.004", "1,004"},  // 1.005 x 1000 is 1004.999... in binary
  };
  for (const NotationCase& c : cases) {
    EXPECT_EQ(Exponent::To_aa_Notation(c.value, c.exponential, c.format, nullptr), c.invariant)
        << c.value << "e" << c.exponential;
    EXPECT_EQ(Exponent::To_aa_Notation(c.value, c.exponential, c.format, German()), c.german)
        << c.value << "e" << c.exponential;
  }
}

TEST(ExponentTest, LetterNotationOfDecimalsIsExact) {
  struct Case {
    std::string_view value;
    int32_t exponential;
    std::string_view invariant;
    std::string_view german;
  };
  // The five-character cut applies here too, and a point in fifth place stays: -9.87654 at
  // exponent 5 is -987.654 K and becomes "-987.K".
  const Case cases[] = {
      {"1.2346", 10, "12.34B", "12,34B"},
      {"1.005", 0, "1.005", "1,005"},  // exact, unlike the double form
      {"1.5", 15, "1.5a", "1,5a"},
      {"999.9999", 0, "999.9", "999,9"},
      {"5", -1, "0.5", "0,5"},
      {"5", -40, "0", "0"},  // 10^-40 in single precision converts to a decimal zero
      {"-9.87654", 5, "-987.K", "-987,K"},
      {"79228162514264337593543950335", 0, "79228", "79228"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Exponent::To_aa_Notation(Dec(c.value), c.exponential, "{0}{1}", nullptr), c.invariant)
        << c.value;
    EXPECT_EQ(Exponent::To_aa_Notation(Dec(c.value), c.exponential, "{0}{1}", German()), c.german)
        << c.value;
  }
  // Exponent 1 lies below the first unit, so the value itself has to be multiplied by 10. This is
  // the largest Decimal, and the product must raise an error rather than saturate.
  EXPECT_THROW((void)Exponent::To_aa_Notation(Dec("79228162514264337593543950335"), 1),
               platform::OverflowError);
}

TEST(ExponentTest, IntegerShortFormIgnoresTheCurrentCulture) {
  struct Case {
    int64_t value;
    int32_t simpleBelow;
    std::string_view expected;
  };
  // A value with fewer digits than simpleBelow is written in full with group commas; others get a
  // unit, if they reach a thousand. The scaled number is rounded to three decimals, loses trailing
  // zeros and is padded on the left to six characters, so 9999999 becomes 9.999999 M, then "    10
  // M".
  const Case cases[] = {
      {0, 5, "0"},
      {1234, 5, "1,234"},
      {-1234, 5, "-1,234"},
      {-1234567, 5, "-1,234,567"},  // negative values are always written in full
      {12345, 5, "12.345 K"},
      {1234567, 5, " 1.235 M"},
      {1234567890123456, 5, " 1.235 b"},
      {999999, 5, "999.999 K"},
      {9999999, 5, "    10 M"},    // counted as 8 digits
      {999999999, 5, "     1 B"},  // counted as 10 digits
      {std::numeric_limits<int64_t>::max(), 5, " 9.223 c"},
      {1234567, 8, "1,234,567"},
      {1234, 4, " 1.234 K"},
      {123, 2, "123"},
  };
  for (const Case& c : cases) {
    for (const char* culture : {"", "de-DE"}) {
      // Declared inside the loop so that each culture is in force for one call. Output that
      // followed the current culture would show 12,345 K under de-DE.
      ScopedCulture scoped(culture);
      EXPECT_EQ(Exponent::GetExponentShort(c.value, c.simpleBelow), c.expected)
          << c.value << " in '" << culture << "'";
    }
  }
  EXPECT_EQ(Exponent::GetExponentShort(int32_t{12345}, 5), "12.345 K");
  // The int32_t minimum has no positive counterpart in its type, so an overload that negated it in
  // 32 bits would overflow here.
  EXPECT_EQ(Exponent::GetExponentShort(std::numeric_limits<int32_t>::min(), 5), "-2,147,483,648");
}

TEST(ExponentTest, MantissaShortForm) {
  struct Case {
    float value;
    int32_t exponent;
    std::string_view invariant;
    std::string_view german;
  };
  // The exponent's remainder by 3 moves into the number: 14 is 12 + 2, so 2.0 becomes 200T.
  // Nothing is cut to five characters, and a leading zero is dropped, which leaves an empty string
  // for 0.
  const Case cases[] = {
      {1.234f, 3, "1.234", "1,234"},  // no unit up to 10^3
      {0.0f, 2, "", ""},
      {0.5f, 0, ".5", ",5"},
      {12.3456f, 4, "123.456K", "123,456K"},
      {1.5f, 15, "1.5b", "1,5b"},  // this form starts its letters at "b"
      {2.0f, 14, "200T", "200T"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Exponent::GetExponentShort(c.value, c.exponent, "{0}{1}", nullptr), c.invariant);
    EXPECT_EQ(Exponent::GetExponentShort(c.value, c.exponent, "{0}{1}", German()), c.german);
  }
}

TEST(ExponentTest, DigitCountInSinglePrecision) {
  // Rounding to float can lift a value just under a power of ten onto it: 999999999 becomes
  // 1000000000 and counts as 10 digits, while 999999 still counts as 6. This early step to the
  // next unit is what the "10 M" and "1 B" rows of the short form rely on.
  const std::pair<int64_t, int32_t> cases[] = {
      {1, 1},
      {9, 1},
      {10, 2},
      {999999, 6},
      {1000000, 7},
      {9999999, 8},
      {999999999, 10},
      {1000000000000000000, 19},
      {std::numeric_limits<int64_t>::max(), 19},
      {0, 1},
      {-5, 0},
  };
  for (const auto& [value, digits] : cases)
    EXPECT_EQ(Exponent::GetDigitCount(value), digits) << value;
}

TEST(ExponentTest, NameFormsOfUnsignedIntegers) {
  struct Case {
    uint64_t value;
    std::string_view shortName;
    std::string_view longName;
  };
  // From a thousand up there are always two decimals, truncated: 123456 is 123.456 K and gives
  // 123.45, not 123.46.
  const Case cases[] = {
      {0, "0", "0"},
      {12, "12", "12"},
      {999, "999", "999"},
      {1000, "1.00 K", "1.00 Thousand"},
      {12345, "12.34 K", "12.34 Thousand"},
      {123456, "123.45 K", "123.45 Thousand"},
      {1234567, "1.23 M", "1.23 Million"},
      {123456789, "123.45 M", "123.45 Million"},
      {std::numeric_limits<uint64_t>::max(), "18.44 Qt", "18.44 Quintillion"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExponentExtentions::ToStringShortName(c.value), c.shortName) << c.value;
    EXPECT_EQ(ExponentExtentions::ToStringLongName(c.value), c.longName) << c.value;
  }
  // This value does not fit a signed 64-bit integer; a detour through int64_t would print -1.
  EXPECT_EQ(ExponentExtentions::ToStringAllDigits(std::numeric_limits<uint64_t>::max()),
            "18446744073709551615");
  // Without the leading-group rule a number of whole groups starts with "0.".
  EXPECT_EQ(Exponent::GetExponent(uint64_t{123456}, true, false, 2), "0.12 M");
}

}  // namespace
}  // namespace velmora
