/*
 * Checks BigInt arithmetic, comparison, hashing and text forms against fixed expected values, many
 * of them beyond 64 bits. The binary operators change their left operand, so the tests start from
 * named variables and read the result back from them. Wide operands come from parsed text or from
 * powers of ten, and wide results are compared as text. Failed operations are followed by a check
 * that the old value survived. The display tests switch the current culture inside nested scopes,
 * because some formatting calls take no culture of their own.
 */
#include "bignum/big_int.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/format/culture.h"
#include "platform/format/format.h"

namespace velmora {
namespace {

using platform::Culture;
using platform::ScopedCulture;

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup, so it must sit in the namespace of
// BigInt itself; the unnamed namespace is closed before it and reopened after it.
void PrintTo(const BigInt& value, std::ostream* os) {
  *os << value.ToString();
}

namespace {

BigInt Big(std::string_view text) {
  return BigInt::Parse(text);
}

// Gives a 1 followed by n zeros, so n = 20 has 21 digits. The result is a temporary, which lets
// callers write PowerOfTen(20) - 1 without changing a named value.
BigInt PowerOfTen(int32_t n) {
  BigInt v(10);
  return std::move(BigInt::Pow(v, n));
}

TEST(BigIntTest, OperatorsWriteIntoTheLeftOperand) {
  BigInt a(10);
  // The sum is written into a and c is bound to a itself, so later changes to a show through c.
  BigInt& c = a + 5;
  EXPECT_EQ(&c, &a);
  EXPECT_EQ(a, 15);
  // The discarded result still counts: a goes from 15 to 20.
  a + 5;
  EXPECT_EQ(c, 20);

  BigInt b(3);
  BigInt& chained = a * b - 1;  // (a * b) - 1, all into a
  EXPECT_EQ(&chained, &a);
  EXPECT_EQ(a, 59);
  EXPECT_EQ(b, 3);

  // The same object is source and destination, so the addition must not lose digits it has yet to
  // read: 59 + 59 = 118.
  a + a;
  EXPECT_EQ(a, 118);

  const BigInt fromTemporary = BigInt(2) + 3;  // a temporary left operand is moved out
  EXPECT_EQ(fromTemporary, 5);
}

TEST(BigIntTest, ArithmeticWithEveryOperandType) {
  struct Case {
    std::string_view name;
    std::string_view start;
    // Takes the operand by reference because the operator's effect is read from it afterwards; the
    // returned reference is dropped.
    std::function<void(BigInt&)> apply;
    std::string_view expected;
  };
  // The extremes are chosen for carries and signs: 1 + (2^64 - 1) needs a 65th bit, and 0 -
  // (-2^63) gives 2^63, which int64 cannot hold. Quotients are cut toward zero, so -7 / 2 is -3
  // and not -4.
  const std::vector<Case> cases = {
      {"+ int32", "10", [](BigInt& a) { a + int32_t{-3}; }, "7"},
      {"+ uint32", "10", [](BigInt& a) { a + uint32_t{4000000000u}; }, "4000000010"},
      {"+ int64 min", "0", [](BigInt& a) { a + std::numeric_limits<int64_t>::min(); },
       "-9223372036854775808"},
      {"+ uint64 max", "1", [](BigInt& a) { a + std::numeric_limits<uint64_t>::max(); },
       "18446744073709551616"},
      {"+ BigInt", "-5", [](BigInt& a) { a + Big("100000000000000000000"); },
       "99999999999999999995"},
      {"- int32", "10", [](BigInt& a) { a - 15; }, "-5"},
      {"- int64 min", "0", [](BigInt& a) { a - std::numeric_limits<int64_t>::min(); },
       "9223372036854775808"},
      {"- uint64", "0", [](BigInt& a) { a - uint64_t{5}; }, "-5"},
      {"- BigInt", "1", [](BigInt& a) { a - Big("-1"); }, "2"},
      {"* int32", "-7", [](BigInt& a) { a * -3; }, "21"},
      {"* int64", "4294967296", [](BigInt& a) { a* int64_t{-4294967296}; },
       "-18446744073709551616"},
      {"* uint32", "3", [](BigInt& a) { a * 0u; }, "0"},
      {"* BigInt", "99999999999", [](BigInt& a) { a* Big("99999999999"); },
       "9999999999800000000001"},
      {"/ int32 toward zero", "-7", [](BigInt& a) { a / 2; }, "-3"},
      {"/ negative int64", "7", [](BigInt& a) { a / int64_t{-2}; }, "-3"},
      {"/ both negative", "-7", [](BigInt& a) { a / -2; }, "3"},
      {"/ uint64", "18446744073709551615", [](BigInt& a) { a / uint64_t{5}; },
       "3689348814741910323"},
      {"/ BigInt", "-100000000000000000000", [](BigInt& a) { a / Big("30000000000"); },
       "-3333333333"},
      {"/ larger divisor", "5", [](BigInt& a) { a / 6; }, "0"},
  };
  for (const Case& c : cases) {
    // A new operand for each case, since apply overwrites it.
    BigInt a = Big(c.start);
    c.apply(a);
    EXPECT_EQ(a.ToString(), c.expected) << c.name;
  }
}

// Division works in place, so the zero check has to come before anything is written. One variable
// goes through the four failing calls, and 42 at the end shows that none of them touched it.
TEST(BigIntTest, DivisionByZeroFailsAndLeavesTheOperand) {
  BigInt a(42);
  EXPECT_THROW(a / 0, platform::DivideByZeroError);
  EXPECT_THROW(a / uint64_t{0}, platform::DivideByZeroError);
  EXPECT_THROW(a / int64_t{0}, platform::DivideByZeroError);
  EXPECT_THROW(a / BigInt(), platform::DivideByZeroError);
  EXPECT_EQ(a, 42);
}

TEST(BigIntTest, Pow) {
  BigInt two(2);
  EXPECT_EQ(BigInt::Pow(two, 100).ToString(), "1267650600228229401496703205376");
  BigInt minusThree(-3);
  EXPECT_EQ(BigInt::Pow(minusThree, 3), -27);
  BigInt any(12345);
  EXPECT_EQ(BigInt::Pow(any, 0), 1);

  BigInt five(5);
  // The same call is checked against two types: the range error must also be catchable as the more
  // general ArgumentError.
  EXPECT_THROW(BigInt::Pow(five, -1), platform::ArgumentOutOfRangeError);
  EXPECT_THROW(BigInt::Pow(five, -1), platform::ArgumentError);
  EXPECT_EQ(five, 5);
}

TEST(BigIntTest, ComparisonsWithPlainIntegersAgreeOnBothSides) {
  // 4, 5 and 6 surround the compared number, while the outer values lie at or beyond the 64-bit
  // limits, where narrowing to a machine integer would give a wrong order.
  const std::vector<BigInt> values = {Big("-100000000000000000000"),
                                      BigInt(std::numeric_limits<int64_t>::min()),
                                      BigInt(-1),
                                      BigInt(4),
                                      BigInt(5),
                                      BigInt(6),
                                      BigInt(std::numeric_limits<uint64_t>::max()),
                                      Big("100000000000000000000")};
  for (const BigInt& b : values) {
    const std::string s = b.ToString();
    EXPECT_EQ(b<5, 5> b) << s;
    EXPECT_EQ(b <= 5, 5 >= b) << s;
    EXPECT_EQ(b > 5, 5 < b) << s;
    EXPECT_EQ(b >= 5, 5 <= b) << s;
    EXPECT_EQ(b == 5, 5 == b) << s;
    EXPECT_EQ(b != 5, 5 != b) << s;
    EXPECT_EQ(b < uint64_t{5}, b < int64_t{5}) << s;
    // CompareTo must return exactly -1, 0 or 1, not just a number of the right sign.
    EXPECT_EQ(b.CompareTo(BigInt(5)), b < 5 ? -1 : (b == 5 ? 0 : 1)) << s;
  }
  EXPECT_TRUE(BigInt(7) == int64_t{7});
  EXPECT_TRUE(BigInt(std::numeric_limits<uint64_t>::max()) > std::numeric_limits<int64_t>::max());
  // Plain C++ conversion would turn -1 into the uint64 maximum and make the two equal; the sign
  // has to be looked at first.
  EXPECT_TRUE(BigInt(-1) < std::numeric_limits<uint64_t>::max());
  EXPECT_TRUE(std::numeric_limits<uint64_t>::max() == BigInt(std::numeric_limits<uint64_t>::max()));
  EXPECT_LT(Big("99999999999999999999"), Big("100000000000000000000"));
  EXPECT_GT(Big("-99999999999999999999"), Big("-100000000000000000000"));
}

TEST(BigIntTest, EqualityIsByValue) {
  // Parsed twice to get separate objects, so equality and equal hashes cannot come from a shared
  // address.
  const BigInt a = Big("123456789012345678901234567890");
  const BigInt b = Big("123456789012345678901234567890");
  EXPECT_NE(&a, &b);
  EXPECT_TRUE(a.Equals(b));
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_FALSE(a.Equals(Big("-123456789012345678901234567890")));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_EQ(std::hash<BigInt>{}(a), b.GetHashCode());
  // Zero has no sign: "-0" must hash like 0 because the two compare equal.
  EXPECT_EQ(BigInt(0).GetHashCode(), Big("-0").GetHashCode());
}

TEST(BigIntTest, DigitCountIsExact) {
  // A power of ten and the number just below it differ by one digit, which an estimate from a
  // rounded logarithm could miss. The sign is not counted, and zero has one digit.
  const std::pair<BigInt, int32_t> cases[] = {
      {BigInt(0), 1},         {BigInt(9), 1},
      {BigInt(10), 2},        {BigInt(-123), 3},
      {PowerOfTen(20), 21},   {PowerOfTen(20) - 1, 20},
      {PowerOfTen(400), 401}, {PowerOfTen(400) - 1, 400},
  };
  for (const auto& [value, digits] : cases)
    EXPECT_EQ(value.DigitCount(), digits) << value.ToString();
}

TEST(BigIntTest, NumberFormatsFollowTheCulture) {
  const BigInt v = Big("-12345678901");
  EXPECT_EQ(v.ToString(), "-12345678901");
  EXPECT_EQ(v.ToString("N0", Culture::Invariant()), "-12,345,678,901");
  EXPECT_EQ(v.ToString("N0", *Culture::Find("de-DE")), "-12.345.678.901");
  // E4 rounds: 1.2345678901 becomes 1.2346, and the exponent has at least three digits.
  EXPECT_EQ(v.ToString("E4", Culture::Invariant()), "-1.2346E+010");
  {
    ScopedCulture german("de-DE");
    EXPECT_EQ(v.ToString("E4"), "-1,2346E+010");
    EXPECT_EQ(platform::Format("[{0:N0}]", v), "[-12.345.678.901]");
  }
  EXPECT_EQ(platform::Format(Culture::Invariant(), "{0}", v), "-12345678901");
}

TEST(BigIntTest, FormattedStringInTwoCultures) {
  struct Case {
    BigInt value;
    std::string_view invariant;
    std::string_view german;
  };
  // Digits past the second decimal are cut, not rounded, so 999999 stays 999.99K and does not
  // become 1.00M. Negative numbers are written whole with group separators. From 10^309 the suffix
  // is .INF, still scaled by thousands: 5000 = 3 * 1666 + 2 gives 100.00.
  const Case cases[] = {
      {BigInt(0), "0", "0"},
      {BigInt(999), "999", "999"},
      {BigInt(1000), "1.00K", "1,00K"},
      {BigInt(12345), "12.34K", "12,34K"},
      {BigInt(123456), "123.45K", "123,45K"},
      {BigInt(999999), "999.99K", "999,99K"},
      {BigInt(1000000), "1.00M", "1,00M"},
      {BigInt(1234567), "1.23M", "1,23M"},
      {BigInt(999999999), "999.99M", "999,99M"},
      {BigInt(-5000000), "-5,000,000", "-5.000.000"},
      {PowerOfTen(308), "100.00Uncn", "100,00Uncn"},
      {PowerOfTen(309), "1.00.INF", "1,00.INF"},
      {PowerOfTen(5000), "100.00.INF", "100,00.INF"},
  };
  for (const Case& c : cases) {
    {
      // ToFormattedString is given no culture and follows the current one; the braces end this
      // scope before the German one starts.
      ScopedCulture invariant(Culture::Invariant());
      EXPECT_EQ(c.value.ToFormattedString(), c.invariant) << c.value.DigitCount() << " digits";
    }
    {
      ScopedCulture german("de-DE");
      EXPECT_EQ(c.value.ToFormattedString(), c.german) << c.value.DigitCount() << " digits";
    }
  }
}

TEST(BigIntTest, SimpleExponentInTwoCultures) {
  struct Case {
    BigInt value;
    std::string_view invariant;
    std::string_view german;
  };
  // The number is first rounded to five significant digits, then its text is shortened: 12.346
  // becomes 12.34 and -12.346 becomes -12.3, so the minus sign costs a digit.
  const Case cases[] = {
      {Big("12345678901"), "12.34B", "12,34B"},
      {Big("-12345678901"), "-12.3B", "-12,3B"},
      {BigInt(0), "0", "0"},
      {BigInt(999), "999", "999"},
      {BigInt(99999), "99.99K", "99,99K"},
      {BigInt(999999), "1M", "1M"},  // five significant digits round up to 1.0000E+006
      {PowerOfTen(15), "1a", "1a"},
      {PowerOfTen(3000), "1.INF", "1.INF"},
  };
  const Culture& german = *Culture::Find("de-DE");
  for (const Case& c : cases) {
    {
      ScopedCulture scoped(Culture::Invariant());
      // A null output culture gives the invariant text, and the German scope below expects the
      // same.
      EXPECT_EQ(c.value.GetSimpleExponent("{0}{1}", nullptr), c.invariant) << c.value.ToString();
    }
    {
      ScopedCulture scoped(german);
      EXPECT_EQ(c.value.GetSimpleExponent("{0}{1}", &german), c.german) << c.value.ToString();
      // The scientific text is read back in the current culture, whatever the output culture.
      EXPECT_EQ(c.value.GetSimpleExponent("{0}{1}", nullptr), c.invariant) << c.value.ToString();
    }
  }
}

TEST(BigIntTest, TextFormsRoundTripAndRejectBadText) {
  const BigInt big = PowerOfTen(40);

  // Starts from another value, so a read that did nothing would be noticed.
  BigInt fromXml(7);
  fromXml.ReadXml(big.WriteXml());
  EXPECT_EQ(fromXml, big);

  BigInt saved = big;
  // saveString carries the number between the two hooks: this call fills it from the value, and
  // OnAfterDeserialize sets the value from it. Copying the string alone is not enough.
  saved.OnBeforeSerialize();
  EXPECT_EQ(saved.saveString, "10000000000000000000000000000000000000000");
  BigInt loaded;
  loaded.saveString = saved.saveString;
  loaded.OnAfterDeserialize();
  EXPECT_EQ(loaded, big);

  EXPECT_EQ(Big(" -42 "), -42);
  EXPECT_EQ(Big("+42"), 42);
  EXPECT_EQ(Big("-0"), 0);

  // Spaces around a number and one leading sign are accepted above; inner spaces, doubled signs, a
  // sign alone, hexadecimal, fractions and exponents are not.
  for (std::string_view bad : {"", " ", "12a", "1 2", "--5", "0x10", "1.5", "-", "1e3"}) {
    BigInt keeps(7);
    EXPECT_THROW(keeps.ReadXml(bad), platform::FormatError) << "'" << bad << "'";
    // The text must be parsed in full before the value is replaced, or "12a" could leave 12
    // behind.
    EXPECT_EQ(keeps, 7);
    keeps.saveString = std::string(bad);
    EXPECT_THROW(keeps.OnAfterDeserialize(), platform::FormatError) << "'" << bad << "'";
    EXPECT_EQ(keeps, 7);
  }
}

}  // namespace
}  // namespace velmora
