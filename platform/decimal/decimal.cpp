/*
 * Implements exact decimal arithmetic on a 96-bit mantissa, a sign and a scale. Addition and
 * multiplication work on 256-bit integers and division on 128-bit ones, and all of them hand their
 * raw result to Fit, which drops decimal places until the mantissa fits and rounds once. Text and
 * floating-point input is first turned into the same form, an integer with a scale, and then takes
 * that path too. FromParts builds the final value and keeps zero from carrying a sign, which
 * comparison and negation rely on.
 */
#include "platform/decimal/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <boost/multiprecision/cpp_int.hpp>

#include "platform/errors/errors.h"
#include "platform/format/number_format.h"
#include "platform/errors/assert.h"

namespace velmora::platform {
namespace {

using U256 = boost::multiprecision::uint256_t;
using U128 = unsigned __int128;

// The first mantissa that does not fit, 2^96, so range checks use >= against it.
constexpr U128 kMantissaLimit = U128{1} << 96;
// 28 decimal places of a 96-bit mantissa need at most 57 digits in a product or an aligned sum.
constexpr int kMaxPower = 64;

// The table is filled once, on the first call, and shared afterwards. Scales reach 56 in a
// product, so Fit stays within its range.
const U256& Pow10(int k) {
  static const std::array<U256, kMaxPower + 1> table = [] {
    std::array<U256, kMaxPower + 1> t;
    t[0] = 1;
    for (int i = 1; i <= kMaxPower; ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  VELMORA_ASSERT(k >= 0 && k <= kMaxPower, "decimal power of ten out of range");
  return table[k];
}

U256 Widen(U128 v) {
  U256 r = static_cast<uint64_t>(v >> 64);
  r <<= 64;
  r |= static_cast<uint64_t>(v);
  return r;
}

// Keeps only the low 128 bits, so callers must pass a value already known to fit; Fit checks the
// limit first.
U128 Narrow(const U256& v) {
  const uint64_t lo = static_cast<uint64_t>(v & std::numeric_limits<uint64_t>::max());
  const uint64_t hi = static_cast<uint64_t>(v >> 64);
  return (U128{hi} << 64) | lo;
}

[[noreturn]] void ThrowOverflow() {
  throw OverflowError("Value was either too large or too small for a Decimal.");
}

// Fills the buffer from its end, because division yields the lowest digit first. The largest
// 128-bit value has 39 digits, so 40 characters suffice.
std::string U128ToString(U128 v) {
  if (v == 0) return "0";
  char buf[40];
  int pos = 40;
  while (v != 0) {
    buf[--pos] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  return std::string(buf + pos, buf + 40);
}

bool IsWhite(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// An empty symbol never matches. Otherwise an empty group separator would match in TryParse's loop
// without using up text, and the loop would not end.
bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
  if (prefix.empty() || !text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

bool ConsumeSuffix(std::string_view& text, std::string_view suffix) {
  if (suffix.empty() || !text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return true;
}

}  // namespace

// Builds the decimal nearest to n / 10^scale (plus a sliver when `sticky`, meaning that nonzero
// digits were already cut off below n), dropping as few places as the 96-bit mantissa and the
// largest scale allow and rounding half to even.
static Decimal Fit(const U256& n, int scale, bool negative, bool sticky) {
  const U256 limit = Widen(kMantissaLimit);
  // At least scale - 28 places must go, so a product at scale 56 starts with k = 28. Each further
  // round divides the original n again, not the rounded q, which avoids rounding twice.
  for (int k = std::max(0, scale - Decimal::kMaxScale);; ++k) {
    // Dropping more than scale places would cut integer digits, so the value is out of range.
    if (k > scale) ThrowOverflow();
    U256 q = n;
    if (k > 0) {
      const U256& p = Pow10(k);
      q = n / p;
      if (q >= limit) continue;
      const U256 r = n % p;
      const U256 half = p / 2;
      // On an exact tie an even q stays, unless sticky shows the true value lies above the half.
      // With n = 5, scale 29 and k = 1, q stays 0, but becomes 1 when sticky.
      if (r > half || (r == half && (sticky || (q & 1) != 0))) ++q;
    }
    // Rounding up can lift q to exactly 2^96, so the limit is tested again and one more place is
    // dropped.
    if (q >= limit) continue;
    const U128 mantissa = Narrow(q);
    return *Decimal::FromParts(mantissa, negative && mantissa != 0, scale - k);
  }
}

// Fit and Truncate dereference the result directly, since they pass only mantissas and scales
// within these limits.
std::optional<Decimal> Decimal::FromParts(U128 mantissa, bool negative, int scale) {
  if (mantissa >= kMantissaLimit || scale < 0 || scale > kMaxScale) return std::nullopt;
  Decimal d;
  d.lo_ = static_cast<uint64_t>(mantissa);
  d.hi_ = static_cast<uint32_t>(mantissa >> 64);
  d.scale_ = scale;
  d.negative_ = negative && mantissa != 0;
  return d;
}

// Shared by FromFloat and FromDouble. The C library prints the exact binary value correctly
// rounded, which gives the significant digits without the double rounding of a scaled product.
static Decimal FromBinary(double value, int digits) {
  if (!std::isfinite(value)) ThrowOverflow();
  if (value == 0) return Decimal();
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  // This bound is 2^96 as a double; larger magnitudes cannot fit even at scale 0.
  if (magnitude >= 7.9228162514264337593543950335e28) ThrowOverflow();

  char buf[128];
  // For 0.1f with 7 digits this prints 1.000000e-01, so n is 1000000, the exponent -1 and the
  // scale 7. Stripping zeros below leaves 1 at scale 1.
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, magnitude);
  U256 n = 0;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') n = n * 10 + static_cast<unsigned>(*p - '0');
  }
  const int exponent = std::atoi(p + 1);
  int scale = (digits - 1) - exponent;
  if (scale > Decimal::kMaxScale) {
    // Too small for all its significant digits: round once at the last place instead.
    std::snprintf(buf, sizeof buf, "%.*f", Decimal::kMaxScale, magnitude);
    n = 0;
    for (p = buf; *p != '\0'; ++p) {
      if (*p != '.') n = n * 10 + static_cast<unsigned>(*p - '0');
    }
    scale = Decimal::kMaxScale;
  } else if (scale < 0) {
    // A negative scale means zeros are missing before the decimal point, so they are multiplied
    // in.
    n *= Pow10(-scale);
    scale = 0;
  }
  // A value that rounded to zero also ends here, at scale 0.
  while (scale > 0 && n % 10 == 0) {
    n /= 10;
    --scale;
  }
  return Fit(n, scale, negative, false);
}

Decimal Decimal::FromFloat(float value) {
  return FromBinary(value, 7);
}
Decimal Decimal::FromDouble(double value) {
  return FromBinary(value, 15);
}

std::optional<Decimal> Decimal::TryParse(std::string_view text, const DecimalSymbols& symbols) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);

  bool negative = false;
  if (ConsumePrefix(text, symbols.negativeSign)) {
    negative = true;
  } else if (!ConsumePrefix(text, symbols.positiveSign)) {
    // A trailing sign is looked for only when there was no leading one, so "-5-" fails at the
    // second sign.
    if (ConsumeSuffix(text, symbols.negativeSign)) {
      negative = true;
    } else {
      ConsumeSuffix(text, symbols.positiveSign);
    }
  }

  // At most 29 integer digits can fit; one fractional digit beyond the largest scale is kept as
  // the rounding digit and anything further only as "nonzero tail".
  std::string integer;
  std::string fraction;
  bool sticky = false;
  bool anyDigit = false;
  bool inFraction = false;
  while (!text.empty()) {
    const char c = text.front();
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      text.remove_prefix(1);
      if (!inFraction) {
        // Leading zeros are skipped so that they do not count towards the 29-digit limit.
        if (!integer.empty() || c != '0') integer.push_back(c);
        if (integer.size() > 29) return std::nullopt;
      } else if (fraction.size() <= static_cast<size_t>(kMaxScale)) {
        fraction.push_back(c);
      } else if (c != '0') {
        sticky = true;
      }
    } else if (!inFraction && ConsumePrefix(text, symbols.decimalSeparator)) {
      // The decimal separator is accepted once and tried before the group separator. Group
      // separators need a digit before them, but their spacing is not checked: "1,2,3" reads as
      // 123.
      inFraction = true;
    } else if (!inFraction && anyDigit && ConsumePrefix(text, symbols.groupSeparator)) {
    } else {
      return std::nullopt;
    }
  }
  if (!anyDigit) return std::nullopt;

  U256 n = 0;
  for (char c : integer) n = n * 10 + static_cast<unsigned>(c - '0');
  for (char c : fraction) n = n * 10 + static_cast<unsigned>(c - '0');
  try {
    // The scale is the count of fractional digits kept, at most 29, so a 29th digit is always
    // rounded away by Fit.
    return Fit(n, static_cast<int>(fraction.size()), negative, sticky);
  } catch (const OverflowError&) {
    return std::nullopt;
  }
}

std::string Decimal::MantissaDigits() const {
  return U128ToString(Mantissa());
}

std::string Decimal::ToString() const {
  std::string digits = MantissaDigits();
  if (static_cast<int>(digits.size()) <= scale_) {
    // Pads so that a digit stands before the point: mantissa 5 at scale 3 becomes "0005", then
    // "0.005".
    digits.insert(0, static_cast<size_t>(scale_) + 1 - digits.size(), '0');
  }
  if (scale_ > 0) digits.insert(digits.size() - static_cast<size_t>(scale_), 1, '.');
  if (negative_) digits.insert(0, 1, '-');
  return digits;
}

std::string Decimal::ToString(std::string_view format, const Culture& culture) const {
  const NumberFormat& symbols = culture.Numbers();
  if (format.empty()) {
    // Reuses the invariant text, replacing its sign and point with the culture's symbols.
    std::string text = negative_ ? symbols.negativeSign : std::string();
    const std::string plain = ToString();
    const size_t point = plain.find('.');
    const size_t start = negative_ ? 1 : 0;
    text.append(plain, start, point == std::string::npos ? std::string::npos : point - start);
    if (point != std::string::npos) text.append(symbols.decimalSeparator).append(plain, point + 1);
    return text;
  }
  const std::string digits = IsZero() ? std::string() : MantissaDigits();
  // The second field is the position of the decimal point within the digits: 12.340 has 5 digits
  // and scale 3, giving 2, while 0.005 gives -2. Zero passes no digits.
  const DecimalDigits number{digits, static_cast<int>(digits.size()) - scale_, negative_,
                             NumberKind::Decimal};
  return FormatNumber(number, format, culture);
}

double Decimal::ToDouble() const {
  const std::string text = ToString();
  double result = 0;
  // from_chars ignores the C locale, so the "." written by ToString is read correctly everywhere.
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

Decimal Decimal::Truncate(Decimal value) {
  return Truncate(value, 0);
}

Decimal Decimal::Truncate(Decimal value, int decimals) {
  VELMORA_ASSERT(decimals >= 0, "Decimal::Truncate needs a non-negative number of places");
  if (decimals >= value.scale_) return value;
  // Integer division discards the extra places: -1.29 cut to one place is 129 / 10 = 12, so -1.2.
  // If nothing remains, FromParts clears the sign.
  const U128 mantissa = Narrow(Widen(value.Mantissa()) / Pow10(value.scale_ - decimals));
  return *FromParts(mantissa, value.negative_, decimals);
}

// Both mantissas are brought to the larger scale: 1.5 + 0.25 becomes 150 + 25 at scale 2. With
// unlike signs the smaller is taken from the larger, because the integers are unsigned, and the
// larger one's sign wins.
Decimal operator+(Decimal a, Decimal b) {
  const int scale = std::max(a.scale_, b.scale_);
  const U256 na = Widen(a.Mantissa()) * Pow10(scale - a.scale_);
  const U256 nb = Widen(b.Mantissa()) * Pow10(scale - b.scale_);
  if (a.negative_ == b.negative_) return Fit(na + nb, scale, a.negative_, false);
  if (na >= nb) return Fit(na - nb, scale, a.negative_, false);
  return Fit(nb - na, scale, b.negative_, false);
}

Decimal operator-(Decimal a) {
  // Zero stays unsigned, so that it still compares equal to any other zero.
  a.negative_ = !a.negative_ && !a.IsZero();
  return a;
}

Decimal operator-(Decimal a, Decimal b) {
  return a + (-b);
}

Decimal operator*(Decimal a, Decimal b) {
  // Scales add up, so 1.20 * 3.0 is 120 * 30 at scale 3, written 3.600.
  return Fit(Widen(a.Mantissa()) * Widen(b.Mantissa()), a.scale_ + b.scale_,
             a.negative_ != b.negative_, false);
}

// Long division one decimal digit at a time: the quotient gains places until the remainder is
// zero or no further place fits, so 1/4 is 0.25 and 12346/1000 is 12.346. Every intermediate
// stays below 2^100.
Decimal operator/(Decimal a, Decimal b) {
  if (b.IsZero()) throw DivideByZeroError();
  const bool negative = a.negative_ != b.negative_;
  const U128 divisor = b.Mantissa();
  U128 q = a.Mantissa() / divisor;
  U128 r = a.Mantissa() % divisor;
  int scale = a.scale_ - b.scale_;
  // A divisor with more places than the dividend gives a negative scale, and these digits are
  // mandatory. For 1 / 0.25, scale -2 brings in two digits, turning 1 / 25 into 100 / 25 = 4.
  for (; scale < 0; ++scale) {
    q = q * 10 + (r * 10) / divisor;
    r = (r * 10) % divisor;
    if (q >= kMantissaLimit) ThrowOverflow();
  }
  while (r != 0 && scale < Decimal::kMaxScale) {
    const U128 next = q * 10 + (r * 10) / divisor;
    if (next >= kMantissaLimit) break;
    q = next;
    r = (r * 10) % divisor;
    ++scale;
  }
  if (r != 0) {
    // Comparing twice the remainder with the divisor rounds half to even: 2 / 3 ends in 7, 1 / 3
    // in 3.
    const U128 twice = r * 2;
    if (twice > divisor || (twice == divisor && (q & 1) != 0)) ++q;
  }
  // The increment may have reached 2^96, in which case Fit drops a place or throws.
  return Fit(Widen(q), scale, negative, false);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  // Works without a zero check because zero is never negative.
  if (a.negative_ != b.negative_) {
    return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  const int scale = std::max(a.scale_, b.scale_);
  const U256 na = Widen(a.Mantissa()) * Pow10(scale - a.scale_);
  const U256 nb = Widen(b.Mantissa()) * Pow10(scale - b.scale_);
  const std::strong_ordering magnitude =
      na < nb ? std::strong_ordering::less
              : (na > nb ? std::strong_ordering::greater : std::strong_ordering::equal);
  // For two negatives the larger magnitude is the smaller value, so 0 <=> reverses the order: -2
  // against -1.5 compares 20 with 15 and yields less.
  return a.negative_ ? 0 <=> magnitude : magnitude;
}

}  // namespace velmora::platform
