/*
 * Does exact arithmetic, comparison, parsing and text output for whole numbers of any size on top
 * of one GMP integer, value_. The arithmetic operators and Pow change their left operand in place
 * and return a reference to it, so a + b alters a. Plain 64-bit operands go through ApplySigned
 * and ApplyUnsigned instead. Text comes in through Parse, which ReadXml and deserialization share.
 * Serialization carries the number as decimal text in saveString, which arithmetic does not
 * update.
 */
#include "bignum/big_int.h"

#include <limits>

#include <charconv>
#include <cmath>
#include <functional>

#include "bignum/exponent.h"
#include "platform/decimal/decimal.h"
#include "platform/errors/errors.h"
#include "platform/format/number_format.h"
#include "platform/registry/type_registry.h"

namespace velmora {
namespace {

using platform::Culture;

// mpz_sizeinbase may report one digit too many; one comparison with 10^(n-1) settles it.
size_t ExactDigitCount(const mpz_class& value) {
  if (value == 0) return 1;
  size_t n = mpz_sizeinbase(value.get_mpz_t(), 10);
  if (n > 1) {
    mpz_class lower;
    // When the estimate for 999 is 4, lower is 1000 and the count drops to 3; for 1000 itself it
    // stays 4. The comparison ignores the sign, so negative values count alike.
    mpz_ui_pow_ui(lower.get_mpz_t(), 10, n - 1);
    if (mpz_cmpabs(value.get_mpz_t(), lower.get_mpz_t()) < 0) --n;
  }
  return n;
}

std::string MagnitudeDigits(const mpz_class& value) {
  mpz_class magnitude = abs(value);
  return magnitude.get_str(10);
}

bool IsBlank(char c) {
  // The range from tab to carriage return also takes in line feed, vertical tab and form feed,
  // whatever the locale.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void BigInt::Assign(int64_t value) {
  if (value >= 0) {
    Assign(static_cast<uint64_t>(value));
  } else {
    // Subtracting in unsigned arithmetic gives the magnitude without overflow even for the
    // smallest int64_t, whose magnitude 2^63 has no positive int64_t. For -5 it gives 5, which is
    // then negated.
    Assign(uint64_t{0} - static_cast<uint64_t>(value));
    mpz_neg(value_.get_mpz_t(), value_.get_mpz_t());
  }
}

namespace {

// GMP's "ui" functions take an unsigned long: 64 bits on the desktop, 32 in the browser.
constexpr bool kLongHolds64Bits = sizeof(unsigned long) >= sizeof(uint64_t);

void SetUnsigned64(mpz_ptr z, uint64_t value) {
  if constexpr (kLongHolds64Bits) {
    mpz_set_ui(z, static_cast<unsigned long>(value));
  } else {
    // Builds the value from two 32-bit halves: 2^32 + 7 sets 1, shifts it to 4294967296, then adds
    // 7.
    mpz_set_ui(z, static_cast<unsigned long>(value >> 32));
    mpz_mul_2exp(z, z, 32);
    mpz_add_ui(z, z, static_cast<unsigned long>(value & 0xFFFFFFFFu));
  }
}

}  // namespace

void BigInt::Assign(uint64_t value) { SetUnsigned64(value_.get_mpz_t(), value); }

BigInt& operator+(BigInt& me, const BigInt& other) {
  mpz_add(me.value_.get_mpz_t(), me.value_.get_mpz_t(), other.value_.get_mpz_t());
  return me;
}

BigInt& operator-(BigInt& me, const BigInt& other) {
  mpz_sub(me.value_.get_mpz_t(), me.value_.get_mpz_t(), other.value_.get_mpz_t());
  return me;
}

BigInt& operator*(BigInt& me, const BigInt& other) {
  mpz_mul(me.value_.get_mpz_t(), me.value_.get_mpz_t(), other.value_.get_mpz_t());
  return me;
}

BigInt& operator/(BigInt& me, const BigInt& other) {
  // GMP traps on a zero divisor, so the check must come first; me is unchanged when this throws.
  // The quotient is cut toward zero: -7 / 2 gives -3.
  if (other.value_ == 0) throw platform::DivideByZeroError();
  mpz_tdiv_q(me.value_.get_mpz_t(), me.value_.get_mpz_t(), other.value_.get_mpz_t());
  return me;
}

// Plain operands go through GMP's unsigned-long forms, so no temporary big integer is made.
BigInt& BigInt::ApplyUnsigned(Op op, uint64_t other) {
  if (!kLongHolds64Bits && other > std::numeric_limits<unsigned long>::max()) {
    // Past what an unsigned long holds here: through a big integer after all.
    BigInt wide;
    SetUnsigned64(wide.value_.get_mpz_t(), other);
    switch (op) {
      case Op::Add:
        // The operators work on *this and return it, so no reference to the local wide escapes.
        return *this + wide;
      case Op::Subtract:
        return *this - wide;
      case Op::Multiply:
        return *this * wide;
      case Op::Divide:
        return *this / wide;
    }
  }
  mpz_ptr v = value_.get_mpz_t();
  const unsigned long o = static_cast<unsigned long>(other);
  switch (op) {
    case Op::Add:
      mpz_add_ui(v, v, o);
      break;
    case Op::Subtract:
      mpz_sub_ui(v, v, o);
      break;
    case Op::Multiply:
      mpz_mul_ui(v, v, o);
      break;
    case Op::Divide:
      if (o == 0) throw platform::DivideByZeroError();
      mpz_tdiv_q_ui(v, v, o);
      break;
  }
  return *this;
}

BigInt& BigInt::ApplySigned(Op op, int64_t other) {
  if (other >= 0) return ApplyUnsigned(op, static_cast<uint64_t>(other));
  // Works on the magnitude with the unsigned forms: adding -5 subtracts 5, and subtracting -5 adds
  // 5.
  const uint64_t magnitude = uint64_t{0} - static_cast<uint64_t>(other);
  mpz_ptr v = value_.get_mpz_t();
  switch (op) {
    case Op::Add:
      return ApplyUnsigned(Op::Subtract, magnitude);
    case Op::Subtract:
      return ApplyUnsigned(Op::Add, magnitude);
    case Op::Multiply:
    case Op::Divide:
      ApplyUnsigned(op, magnitude);
      // Negating afterwards is right for division too, because the quotient is cut toward zero: 7
      // / -2 becomes 3, then -3. A zero divisor never gets here, as it counts as non-negative
      // above.
      mpz_neg(v, v);
      return *this;
  }
  return *this;
}

BigInt& BigInt::Pow(BigInt& me, int32_t other) {
  if (other < 0) {
    throw platform::ArgumentOutOfRangeError("exponent", "Non-negative number required.");
  }
  // An exponent of 0 gives 1, also for a zero base.
  mpz_pow_ui(me.value_.get_mpz_t(), me.value_.get_mpz_t(), static_cast<unsigned long>(other));
  return me;
}

std::strong_ordering operator<=>(const BigInt& a, const BigInt& b) {
  return a.CompareTo(b) <=> 0;
}

bool operator==(const BigInt& a, const BigInt& b) {
  return a.CompareTo(b) == 0;
}

int32_t BigInt::CompareTo(const BigInt& other) const {
  const int c = cmp(value_, other.value_);
  // GMP promises only the sign of its result, so it is reduced to exactly -1, 0 or 1.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

size_t BigInt::GetHashCode() const {
  const mpz_srcptr v = value_.get_mpz_t();
  const size_t limbs = mpz_size(v);
  // The sign is mixed in first because limbs hold only the magnitude; without it 5 and -5 would
  // collide. Limb width depends on the platform, so hashes should not be stored or compared
  // between builds.
  size_t hash = std::hash<int>{}(mpz_sgn(v));
  for (size_t i = 0; i < limbs; ++i) {
    hash ^= std::hash<mp_limb_t>{}(mpz_getlimbn(v, static_cast<mp_size_t>(i))) +
            0x9e3779b97f4a7c15u + (hash << 6) + (hash >> 2);
  }
  return hash;
}

int32_t BigInt::DigitCount() const {
  return static_cast<int32_t>(ExactDigitCount(value_));
}

std::string BigInt::ToString() const {
  return value_.get_str(10);
}

std::string BigInt::ToString(std::string_view format) const {
  return ToString(format, Culture::Current());
}

std::string BigInt::ToString(std::string_view format, const Culture& culture) const {
  // Zero is handed over as an empty digit string with length 0, and the sign travels separately
  // from the digits.
  const std::string digits = value_ == 0 ? std::string() : MagnitudeDigits(value_);
  const platform::DecimalDigits number{digits, static_cast<int>(digits.size()), value_ < 0,
                                       platform::NumberKind::Integer};
  return platform::FormatNumber(number, format, culture);
}

std::string BigInt::ToFormattedString() const {
  const Culture& culture = Culture::Current();
  // Every negative value also takes this branch, so below there are at least four digits and
  // digits - 4 cannot wrap.
  if (value_ < 1000) return ToString("N0", culture);
  // Dividing by 1000 while at least 10^6 is one division by 10^(3k), with k from the digit count.
  const size_t digits = ExactDigitCount(value_);
  // Leaves v between 1000 and 999999: 1234567 has 7 digits, so k is 1, v is 1234 and the exponent
  // is 6. The count must be exact: one digit too many for 999999 would leave only 999.
  const size_t k = (digits - 4) / 3;
  mpz_class v;
  mpz_ui_pow_ui(v.get_mpz_t(), 10, 3 * k);
  mpz_tdiv_q(v.get_mpz_t(), value_.get_mpz_t(), v.get_mpz_t());
  const int64_t exponent = 3 + 3 * static_cast<int64_t>(k);
  const std::string_view unit = Exponent::GetExponent(static_cast<int32_t>(std::min<int64_t>(
                                                          exponent, Exponent::ExponentMax)))
                                    .abbr;
  // Thousands with two decimals, truncated, computed in single precision as the texts always were.
  const float thousands = static_cast<float>(v.get_si());
  // The integer cast cuts instead of rounding: 1234 becomes 123.4, then 123, then 1.23.
  const float m = static_cast<float>(static_cast<int32_t>(thousands / 10.0f)) / 100.0f;
  std::string text = platform::FormatNumber(m, "F2", culture);
  text += unit;
  return text;
}

std::string BigInt::GetSimpleExponent(std::string_view format,
                                      const Culture* formatProvider) const {
  const Culture& culture = Culture::Current();
  const std::string scientific = ToString("E4", culture);
  std::string_view mantissaText = scientific;
  int32_t exponent = 0;
  // A text such as 1.2000E+007 splits into mantissa 1.2000 and exponent 7. The plus is left out
  // because from_chars does not accept it, and the E before it is dropped too.
  const size_t plus = scientific.rfind('+');
  if (plus != std::string::npos) {
    const std::string_view exponentText = std::string_view(scientific).substr(plus + 1);
    const char* end = exponentText.data() + exponentText.size();
    if (std::from_chars(exponentText.data(), end, exponent).ptr != end) exponent = 0;
    mantissaText = std::string_view(scientific).substr(0, plus >= 1 ? plus - 1 : 0);
  }
  const platform::NumberFormat& numbers = culture.Numbers();
  // The mantissa is read back with the symbols of the culture that wrote it; formatProvider is
  // only passed on to the final formatting.
  const platform::DecimalSymbols symbols{numbers.decimalSeparator, numbers.groupSeparator,
                                         numbers.negativeSign, numbers.positiveSign};
  const platform::Decimal mantissa =
      platform::Decimal::TryParse(mantissaText, symbols).value_or(platform::Decimal());
  return Exponent::To_aa_Notation(mantissa, exponent, format, formatProvider);
}

BigInt BigInt::Parse(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    // One sign at most is removed, so "+-5" and "- 5" fail the digit check below.
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // GMP itself would skip blanks between digits; only plain digits may reach it.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    throw platform::FormatError("The value could not be parsed.");
  }
  BigInt result;
  result.value_.set_str(std::string(text), 10);
  if (negative) mpz_neg(result.value_.get_mpz_t(), result.value_.get_mpz_t());
  return result;
}

void BigInt::ReadXml(std::string_view text) {
  // Parse finishes before the assignment, so text that fails to parse leaves the old value in
  // place.
  value_ = Parse(text).value_;
}

void BigInt::OnBeforeSerialize() {
  saveString = ToString();
}

void BigInt::OnAfterDeserialize() {
  // An empty saveString makes Parse throw; it is not read as zero.
  value_ = Parse(saveString).value_;
}

void BigInt::Reflect(platform::TypeBuilder<BigInt>& type) {
  // Only the text is registered as a field, so value_ depends on the two hooks to be saved and
  // restored.
  type.Field("saveString", &BigInt::saveString)
      .Method("OnBeforeSerialize", &BigInt::OnBeforeSerialize)
      .Method("OnAfterDeserialize", &BigInt::OnAfterDeserialize);
}

}  // namespace velmora
