// Numeric format strings against outputs of the reference formatter.
#include "platform/format/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/errors/errors.h"

namespace velmora::platform {
namespace {

const Culture& Invariant() {
  return Culture::Invariant();
}
const Culture& EnUs() {
  return *Culture::Find("en-US");
}
const Culture& DeDe() {
  return *Culture::Find("de-DE");
}
const Culture& FrFr() {
  return *Culture::Find("fr-FR");
}

struct IntegerCase {
  std::int64_t value;
  const char* format;
  const char* expected;
};

TEST(NumberFormatTest, IntegerStandardFormats) {
  const IntegerCase cases[] = {
      {0, "", "0"},
      {-42, "", "-42"},
      {std::numeric_limits<std::int64_t>::min(), "G", "-9223372036854775808"},
      {42, "D5", "00042"},
      {-42, "D5", "-00042"},
      {123456, "D2", "123456"},
      {0, "D", "0"},
      {12345, "E2", "1.23E+004"},
      {12345, "e3", "1.235e+004"},
      {0, "E", "0.000000E+000"},
      {-5, "E0", "-5E+000"},
      {1234, "F1", "1234.0"},
      {-1234, "F", "-1234.00"},
      {1234567, "N0", "1,234,567"},
      {-5000000, "N0", "-5,000,000"},
      {999, "N0", "999"},
      {1000, "N", "1,000.00"},
      {12345, "G3", "1.23E+04"},
      {12355, "G3", "1.24E+04"},
      {123, "G5", "123"},
      {1200, "G", "1200"},
      {255, "x4", "00ff"},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.format, Invariant()), c.expected)
        << c.value << " \"" << c.format << "\"";
  }
}

TEST(NumberFormatTest, HexadecimalUsesTheTypesWidth) {
  EXPECT_EQ(FormatNumber(255, "X", Invariant()), "FF");
  // Negative values print as two's complement in the width of their own type: -1 gives eight
  // digits as int32_t and sixteen as int64_t, so the formatter must not widen the value first.
  EXPECT_EQ(FormatNumber(std::int32_t{-1}, "x", Invariant()), "ffffffff");
  EXPECT_EQ(FormatNumber(std::int64_t{-1}, "X", Invariant()), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(FormatNumber(std::int16_t{-2}, "X", Invariant()), "FFFE");
  // The int8_t gives FF in its own width; the precision then pads with zeros and does not extend
  // the sign.
  EXPECT_EQ(FormatNumber(std::int8_t{-1}, "X4", Invariant()), "00FF");
  EXPECT_EQ(FormatNumber(std::uint64_t{0xDEADBEEFCAFE}, "X", Invariant()), "DEADBEEFCAFE");
  // The largest uint64_t. Read as a signed number it would print as -1.
  EXPECT_EQ(FormatNumber(std::uint64_t{18446744073709551615u}, "N0", Invariant()),
            "18,446,744,073,709,551,615");
}

struct DoubleCase {
  double value;
  const char* format;
  const char* expected;
};

// Rounding starts from the shortest decimal digits that read back as the same double. The stored
// binary value of 1.005 lies slightly below 1.005, yet F2 gives 1.01 because the digits being
// rounded are 1005.
TEST(NumberFormatTest, DoubleStandardFormats) {
  // G without a precision stays plain from 0.0001 up to 1e14 and turns scientific at 0.00001 and
  // at 1e15. P multiplies by 100 before rounding: 0.39678 becomes 39.678 and then 39.7.
  const DoubleCase cases[] = {
      // Fixed point: half away from zero on the shortest round-trip digits.
      {2.5, "F0", "3"},
      {0.5, "F0", "1"},
      {-2.5, "F0", "-3"},
      {1.5, "F0", "2"},
      {1.005, "F2", "1.01"},
      {0.125, "F2", "0.13"},
      {1234.567, "F", "1234.57"},
      {-1234.56, "F4", "-1234.5600"},
      {0.0001234, "F5", "0.00012"},
      {1e21, "F0", "1000000000000000000000"},
      {0.999, "F2", "1.00"},
      {9.995, "F2", "10.00"},
      // Negative values rounding to zero keep the sign, as the reference does.
      {-0.001, "F2", "-0.00"},
      {1234.5678, "N2", "1,234.57"},
      {-1234.56, "N3", "-1,234.560"},
      {0.5, "N0", "1"},
      {123456789.987, "N1", "123,456,790.0"},
      {1052.0329112756, "E", "1.052033E+003"},
      {-1052.0329112756, "e2", "-1.05e+003"},
      {0.000123, "E1", "1.2E-004"},
      {0.0, "E2", "0.00E+000"},
      // General: shortest round trip, scientific for large or small exponents.
      {-123.456, "G", "-123.456"},
      {123.4546, "G4", "123.5"},
      {-1.23456789e-25, "G", "-1.23456789E-25"},
      {1.0 / 3.0, "", "0.3333333333333333"},
      {0.1 + 0.2, "G", "0.30000000000000004"},
      {1e14, "G", "100000000000000"},
      {1e15, "G", "1E+15"},
      {0.0001, "G", "0.0001"},
      {0.00001, "G", "1E-05"},
      {-60.0, "G", "-60"},
      {1.7976931348623157e308, "G", "1.7976931348623157E+308"},
      {5e-324, "G", "5E-324"},
      {12345.6789, "g2", "1.2e+04"},
      {-0.0, "G", "-0"},
      {123456789.12345678, "R", "123456789.12345678"},
      {0.1, "r", "0.1"},
      {0.5, "P0", "50 %"},
      {-0.39678, "P1", "-39.7 %"},
  };
  for (const DoubleCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.format, Invariant()), c.expected)
        << c.value << " \"" << c.format << "\"";
  }
}

TEST(NumberFormatTest, SinglePrecisionUsesItsOwnShortestDigits) {
  EXPECT_EQ(FormatNumber(0.1f, "", Invariant()), "0.1");
  // Eight digits are enough to identify this float; the double 1.0 / 3.0 above needs sixteen.
  EXPECT_EQ(FormatNumber(1.0f / 3.0f, "G", Invariant()), "0.33333334");
  EXPECT_EQ(FormatNumber(16777216.0f, "G", Invariant()), "16777216");
  // Floats turn scientific earlier than doubles: 1e8 already does, while 16777216 with its eight
  // digits still prints in full.
  EXPECT_EQ(FormatNumber(1e8f, "G", Invariant()), "1E+08");
  EXPECT_EQ(FormatNumber(123.45f, "F2", Invariant()), "123.45");
  // Custom patterns see seven significant digits.
  EXPECT_EQ(FormatNumber(1.23456789f, "0.##########", Invariant()), "1.234568");
}

TEST(NumberFormatTest, NonFiniteValuesUseTheCultureSymbolsWhateverTheFormat) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const char* format : {"", "F2", "N0", "E3", "0.00", "#,#"}) {
    EXPECT_EQ(FormatNumber(inf, format, Invariant()), "\u221E") << format;
    EXPECT_EQ(FormatNumber(-inf, format, Invariant()), "-\u221E") << format;
    EXPECT_EQ(FormatNumber(std::nan(""), format, DeDe()), "NaN") << format;
  }
  EXPECT_EQ(FormatNumber(-std::numeric_limits<float>::infinity(), "G", EnUs()), "-\u221E");
}

// A 0 always puts out a digit and a # only a significant one, so 0.5 under "#.###" has no leading
// zero and 0 under it leaves nothing. Each trailing comma divides by 1000: 1234567890 under
// "#,##0,," becomes 1234.56789 and then 1,235. A percent sign multiplies by 100 and a per mille
// sign by 1000.
TEST(NumberFormatTest, CustomPatterns) {
  // Semicolons separate the sections for positive, negative and zero values. The negative section
  // gets the number without its sign and has to show it by itself, as the parentheses do for
  // -1234. With a single section the sign is put in front, even if the digits round to zero: -0.4
  // gives -0.
  const DoubleCase cases[] = {
      {1234.5, "#,##0.00", "1,234.50"},
      {0.0, "#,##0.00", "0.00"},
      {1.005, "0.##", "1.01"},  // 15 significant digits: 1.00500000000000
      {1.5, "0.##", "1.5"},
      {2.0, "0.##", "2"},
      {123.4567, "0.####", "123.4567"},
      {999.9999, "0.####", "999.9999"},
      {0.5, "#.###", ".5"},
      {0.0, "#.###", ""},
      {1234.5678, "#.###", "1234.568"},
      {1234.0, "#,#", "1,234"},
      {0.0, "#,#", ""},
      {-1234.0, "#,#", "-1,234"},
      {5.5, "0", "6"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {1.25, "0", "1"},
      {-0.4, "0", "-0"},
      {5.0, "00", "05"},
      {-30.0, "00", "-30"},
      {123.0, "00000", "00123"},
      {1234567.0, "#,##0,,", "1"},
      {1234567890.0, "#,##0,,", "1,235"},
      {0.086, "#0.##%", "8.6%"},
      {0.0123, "0.0\u2030", "12.3\u2030"},
      {12345.6789, "0.00E+00", "1.23E+04"},
      {0.000123, "0.0e-0", "1.2e-4"},
      {1234.0, "0.###E+000", "1.234E+003"},
      {1234.0, "0.0E0", "1.2E3"},
      {5.0, "'#'0", "#5"},
      {5.0, "\"x\"0\" y\"", "x5 y"},
      {5.0, "\\#0", "#5"},
      {42.0, "Value: 0", "Value: 42"},
      {-1234.0, "#,##0;(#,##0)", "(1,234)"},
      {1234.0, "#,##0;(#,##0)", "1,234"},
      {0.0, "#,##0;(#,##0);zero", "zero"},
      {-0.001, "0.00;neg;zero", "zero"},  // rounds to zero: the zero section
      {-5.0, "0;", "-5"},                 // empty negative section: the first one, with sign
      {5.0, "0;'a;b'", "5"},              // quoted ';' does not split
      {1234.5678, "#,##0.##", "1,234.57"},
      {1234567.891, "#,#.0", "1,234,567.9"},
      {0.5, "0.0E+0;(0.0E+0)", "5.0E-1"},
  };
  // In the exponent rows, "E+" writes a plus sign for positive exponents, as in 1.23E+04, while
  // "E0" leaves it out, as in 1.2E3. The zeros after it set the minimum number of exponent digits.
  for (const DoubleCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.format, Invariant()), c.expected)
        << c.value << " \"" << c.format << "\"";
  }
  EXPECT_EQ(FormatNumber(-1234, "0.00", Invariant()), "-1234.00");
  EXPECT_EQ(FormatNumber(0, "0.00;(0.00);'nil'", Invariant()), "nil");
  // Integers choose sections the same way: -7 takes the second one, whose own text stands in for
  // the sign.
  EXPECT_EQ(FormatNumber(-7, "#;minus #", Invariant()), "minus 7");
}

TEST(NumberFormatTest, CulturesChangeSeparatorsAndSymbols) {
  // Four digits after the point, so N2 and F2 also have to round, from 1234.5678 to 1234.57,
  // whatever the separators.
  const double value = 1234.5678;
  EXPECT_EQ(FormatNumber(value, "N2", EnUs()), "1,234.57");
  EXPECT_EQ(FormatNumber(value, "N2", DeDe()), "1.234,57");
  EXPECT_EQ(FormatNumber(value, "N2", FrFr()), "1\u202F234,57");
  EXPECT_EQ(FormatNumber(value, "F2", DeDe()), "1234,57");
  EXPECT_EQ(FormatNumber(1234567.5, "#,##0.00", DeDe()), "1.234.567,50");
  // Scientific notation takes the decimal separator from the culture, but the exponent looks the
  // same as in the invariant one.
  EXPECT_EQ(FormatNumber(12345678901.0, "E4", DeDe()), "1,2346E+010");
  EXPECT_EQ(FormatNumber(0.5, "G", FrFr()), "0,5");
  // The culture also decides the space before the percent sign: none here, a no-break space for
  // de-DE, and a plain space in the invariant rows above.
  EXPECT_EQ(FormatNumber(-0.39678, "P1", EnUs()), "-39.7%");
  EXPECT_EQ(FormatNumber(0.5, "P0", DeDe()), "50\u00A0%");
  // The culture supplies the currency symbol, its place and the form of negative amounts: a
  // leading minus for en-US and de-DE, parentheses for the invariant culture. C0 rounds 1234.5
  // half away from zero, which gives 1.235 with the German group separator.
  EXPECT_EQ(FormatNumber(1234.5, "C", EnUs()), "$1,234.50");
  EXPECT_EQ(FormatNumber(-1234.5, "C", EnUs()), "-$1,234.50");
  EXPECT_EQ(FormatNumber(1234.5, "C", DeDe()), "1.234,50\u00A0\u20AC");
  EXPECT_EQ(FormatNumber(-1234.5, "C0", DeDe()), "-1.235\u00A0\u20AC");
  EXPECT_EQ(FormatNumber(-1234.5, "C", Invariant()), "(\u00A41,234.50)");
}

TEST(NumberFormatTest, UnsupportedSpecifiersAreFormatErrors) {
  // Passes only if the call throws a FormatError with exactly this text; returning normally is
  // recorded as a failure, and the checks after it still run.
  const auto expect_invalid = [](auto call) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Format specifier was invalid.");
    }
  };
  // Which letters are valid depends on the number: D and X refuse a double, and R refuses an int.
  // An unknown letter such as Q and a precision of 1000000000 are refused as well.
  expect_invalid([] { (void)FormatNumber(1.5, "D", Culture::Invariant()); });
  expect_invalid([] { (void)FormatNumber(1.5, "X2", Culture::Invariant()); });
  expect_invalid([] { (void)FormatNumber(5, "R", Culture::Invariant()); });
  expect_invalid([] { (void)FormatNumber(5, "Q", Culture::Invariant()); });
  expect_invalid([] { (void)FormatNumber(5, "F1000000000", Culture::Invariant()); });
  // A letter followed by something other than digits is a custom pattern (here all literals).
  EXPECT_EQ(FormatNumber(5, "Q1x", Invariant()), "Q1x");
}

// A DecimalDigits lists the digits, the position of the decimal point counted from the first
// digit, whether the number is negative, and its kind. 25 digits with the point at 25 make a whole
// number, while "150" with the point at 1 is 1.50.
TEST(NumberFormatTest, DigitSequencesFromOtherNumberTypes) {
  // A 25-digit integer, as a big-integer type would describe it.
  const DecimalDigits big{"1234567890123456789012345", 25, true, NumberKind::Integer};
  EXPECT_EQ(FormatNumber(big, "N0", Invariant()), "-1,234,567,890,123,456,789,012,345");
  EXPECT_EQ(FormatNumber(big, "", Invariant()), "-1234567890123456789012345");
  EXPECT_EQ(FormatNumber(big, "E4", Invariant()), "-1.2346E+024");
  EXPECT_EQ(FormatNumber(big, "D27", Invariant()), "-001234567890123456789012345");
  // Unlike the int in the test above, a digit sequence of kind Integer accepts R and prints all
  // its digits.
  EXPECT_EQ(FormatNumber(big, "R", Invariant()), "-1234567890123456789012345");
  // Enough digits for more separators than fit the formatter's inline table.
  const std::string long_digits(200, '7');
  const std::string grouped =
      FormatNumber(DecimalDigits{long_digits, 200, false, NumberKind::Integer}, "N0", Invariant());
  // 200 digits are 66 groups of three and a leading group of two, which makes 66 separators and a
  // text that starts with "77,".
  EXPECT_EQ(grouped.size(), 200u + 66u);
  EXPECT_EQ(grouped.substr(0, 8), "77,777,7");
  EXPECT_EQ(grouped.substr(grouped.size() - 9), "7,777,777");
  // Trailing zeros of an integer need no digits: 10^40.
  const DecimalDigits power{"1", 41, false, NumberKind::Integer};
  // One digit with the point at 41 stands for a 1 followed by 40 zeros, which the formatter has to
  // fill in.
  EXPECT_EQ(FormatNumber(power, "G", Invariant()), "1" + std::string(40, '0'));
  EXPECT_EQ(FormatNumber(power, "#,#", Invariant()),
            "10,000,000,000,000,000,000,000,000,000,000,000,000,000");

  // Exact decimals keep their digits under "G" and never switch to scientific.
  const DecimalDigits price{"150", 1, false, NumberKind::Decimal};
  // The trailing zero of "150" is part of the value's digits and must not be trimmed, as a
  // double's shortest form would do.
  EXPECT_EQ(FormatNumber(price, "", Invariant()), "1.50");
  EXPECT_EQ(FormatNumber(price, "G", DeDe()), "1,50");
  // Stands for 1.23456; the four optional decimals round it to 1.2346.
  const DecimalDigits mantissa{"123456", 1, false, NumberKind::Decimal};
  EXPECT_EQ(FormatNumber(mantissa, "0.####", Invariant()), "1.2346");
  // A negative position puts zeros between the point and the first digit, thirty of them here. A
  // double of this size would print as 1E-31 under G.
  const DecimalDigits tiny{"1", -30, false, NumberKind::Decimal};
  EXPECT_EQ(FormatNumber(tiny, "G", Invariant()), "0." + std::string(30, '0') + "1");
  // No digits at all means zero, and the negative flag is then ignored, whereas the double -0.001
  // keeps its sign under F2.
  EXPECT_EQ(FormatNumber(DecimalDigits{"", 0, true, NumberKind::Decimal}, "F2", Invariant()),
            "0.00");

  // X is refused even though the kind is Integer, since a digit sequence has no type width to
  // print in. D is refused for price because its kind is Decimal.
  EXPECT_THROW((void)FormatNumber(big, "X", Invariant()), FormatError);
  EXPECT_THROW((void)FormatNumber(price, "D", Invariant()), FormatError);
}

}  // namespace
}  // namespace velmora::platform
