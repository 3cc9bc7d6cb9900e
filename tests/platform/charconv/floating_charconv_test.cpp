// The browser build's floating-point to_chars/from_chars, checked against the desktop standard
// library's own (libstdc++'s, exact by the standard) over edge values, random bit patterns and
// every format.

#include "platform/charconv/floating_charconv.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using velmora::platform::charconv::FromChars;
using velmora::platform::charconv::ToChars;

constexpr std::chars_format kFormats[] = {std::chars_format::general, std::chars_format::fixed,
                                          std::chars_format::scientific, std::chars_format::hex};

// The parameter is the total size, not the number of random values: 23 edge values and 81 powers
// of ten come first, so 3000 leaves room for 2896 random ones, and 104 or less adds none.
template <class T>
std::vector<T> Values(int randomCount) {
  using Limits = std::numeric_limits<T>;
  // Covers signed zero, the limits, the smallest subnormal, and sizes near where general notation
  // changes between fixed and scientific, such as 0.0001 and 0.00001.
  std::vector<T> values = {T(0),          T(-0.0),        T(1),           T(-1),
                           T(0.1),        T(0.3),         T(100),         T(1e15),
                           T(1e16),       T(1e21),        T(123456),      T(1234567),
                           T(1e-5),       T(0.0001),      T(0.00001),
                           Limits::max(), Limits::min(),  Limits::denorm_min(), Limits::lowest(),
                           Limits::epsilon(), T(2.5),     T(1.0 / 3.0),   T(9.999999e7)};
  for (int e = -40; e <= 40; ++e) values.push_back(static_cast<T>(std::pow(10.0, e)));
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(7);
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  while (static_cast<int>(values.size()) < randomCount) {
    // Random bits, not random numbers, reach all exponents, subnormals included. For float the
    // cast keeps the low 32 bits.
    const T value = std::bit_cast<T>(static_cast<Bits>(random()));
    // Infinities and NaN are skipped here and have their own test.
    if (std::isfinite(value)) values.push_back(value);
  }
  return values;
}

// to_chars writes no terminator, so the length comes from result.ptr. Errors become a fixed word,
// which lets two failures compare as equal.
std::string Text(std::to_chars_result result, char* buffer) {
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : "<error>";
}

template <class T>
void ExpectSameShortest(const std::vector<T>& values) {
  for (T value : values) {
    // Too small for the largest doubles in fixed notation, which need 309 digits; there both sides
    // must report the error.
    char ours[128], theirs[128];
    // The last argument true is matched with the standard overload that takes no format, and false
    // below with the one that takes a format.
    EXPECT_EQ(Text(ToChars(ours, ours + sizeof ours, value, std::chars_format::general, true), ours),
              Text(std::to_chars(theirs, theirs + sizeof theirs, value), theirs))
        << "plain " << value;
    for (std::chars_format format : kFormats) {
      EXPECT_EQ(Text(ToChars(ours, ours + sizeof ours, value, format, false), ours),
                Text(std::to_chars(theirs, theirs + sizeof theirs, value, format), theirs))
          << "format " << static_cast<int>(format) << " of " << value;
    }
  }
}

TEST(FloatingToChars, ShortestFormsMatchTheStandardLibraryForDoubles) {
  ExpectSameShortest(Values<double>(3000));
}

TEST(FloatingToChars, ShortestFormsMatchTheStandardLibraryForFloats) {
  // Floats need their own run because the shortest text depends on the type: 0.1f is "0.1", but
  // the same value as a double needs "0.10000000149011612".
  ExpectSameShortest(Values<float>(3000));
}

TEST(FloatingToChars, PrecisionFormsMatchTheStandardLibrary) {
  for (double value : Values<double>(400)) {
    if (std::fabs(value) > 1e40) continue;  // fixed notation of huge values: long, not interesting
    for (std::chars_format format : kFormats) {
      // 17 significant digits identify any double, and 25 goes past that into the exact binary
      // value: 0.1 in fixed notation becomes 0.1000000000000000055511151. Precision 0 tests
      // rounding to a whole number, where 2.5 becomes "2".
      for (int precision : {0, 1, 3, 6, 17, 25}) {
        char ours[256], theirs[256];
        EXPECT_EQ(Text(ToChars(ours, ours + sizeof ours, value, format, precision), ours),
                  Text(std::to_chars(theirs, theirs + sizeof theirs, value, format, precision), theirs))
            << "format " << static_cast<int>(format) << " precision " << precision << " of " << value;
      }
    }
  }
}

TEST(FloatingToChars, TooSmallABufferIsReported) {
  // "123.456" needs seven characters, so four cannot hold it.
  char buffer[4];
  const auto result = ToChars(buffer, buffer + sizeof buffer, 123.456, std::chars_format::general, true);
  EXPECT_EQ(result.ec, std::errc::value_too_large);
  // On overflow the pointer is the end of the buffer; the buffer's contents are unspecified and
  // not checked.
  EXPECT_EQ(result.ptr, buffer + sizeof buffer);
}

TEST(FloatingToChars, InfinitiesAndNanAsTheStandardLibraryWritesThem) {
  // The negative NaN checks that the sign is taken from the sign bit, since comparing a NaN with
  // zero tells nothing.
  for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
    char ours[16], theirs[16];
    EXPECT_EQ(Text(ToChars(ours, ours + sizeof ours, value, std::chars_format::general, true), ours),
              Text(std::to_chars(theirs, theirs + sizeof theirs, value), theirs));
  }
}

template <class T>
void ExpectSameParse(const std::string& text, std::chars_format format) {
  // Both start at 42 so that a parse which should leave the value alone, but writes to it, is
  // noticed.
  T ours = T(42), theirs = T(42);
  const auto a = FromChars(text.data(), text.data() + text.size(), ours, format);
  const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs, format);
  EXPECT_EQ(a.ec, b.ec) << '"' << text << "\" format " << static_cast<int>(format);
  EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << "\" format " << static_cast<int>(format);
  // NaN never equals itself and its payload bits may differ, so only being NaN is compared.
  if (std::isnan(theirs)) {
    EXPECT_TRUE(std::isnan(ours)) << text;
  } else {
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    // Comparing bits tells -0 from 0, which == would treat as equal.
    EXPECT_EQ(std::bit_cast<Bits>(ours), std::bit_cast<Bits>(theirs))
        << '"' << text << "\" format " << static_cast<int>(format);
  }
}

TEST(FloatingFromChars, EdgeTextsParseAsTheStandardLibraryParsesThem) {
  // Includes texts that are only partly numbers: in general format "12.34e-2x" stops after 8
  // characters, "1e" after 1, and "0x1p3" reads 0 and stops at the x.
  const std::vector<std::string> texts = {
      "0", "-0", "1", "1.", ".5", "-.5", ".", "-", "", "+1", " 1", "1e", "1e+", "1e-3", "1E3",
      "1.5e3", "12.34e-2x", "5e-324", "2e-324", "1e-400", "1e400", "-1e400", "1.7976931348623157e308",
      "1.7976931348623159e308", "inf", "-inf", "INF", "Infinity", "infin", "nan", "-nan", "nan(123)",
      "nan(", "NaN", "0x1p3", "1p3", "1.8p1", "ff.8", "abc", "00012", "1_000", "3.4028235e38",
      "3.5e38", "1e-46", "1.4e-45", "0.30000000000000004", "123456789012345678901234567890"};
  for (const std::string& text : texts) {
    for (std::chars_format format : kFormats) {
      ExpectSameParse<double>(text, format);
      // The same text can be ordinary for one type and out of range for the other: "3.5e38" and
      // "1e-46" fit a double but not a float.
      ExpectSameParse<float>(text, format);
    }
  }
}

TEST(FloatingFromChars, ReadsBackEveryShortestText) {
  for (double value : Values<double>(2000)) {
    char buffer[64];
    const auto written = ToChars(buffer, buffer + sizeof buffer, value, std::chars_format::general, true);
    double back = 0;
    // Reading must stop exactly at written.ptr, as the bytes after it are uninitialized.
    const auto read = FromChars(buffer, written.ptr, back);
    EXPECT_EQ(read.ptr, written.ptr);
    // Plain == is enough because the values are finite; it does not tell -0 from 0.
    EXPECT_EQ(back, value) << std::string(buffer, written.ptr);
  }
}

}  // namespace
