/*
 * Turns integers, floating-point values and ready-made decimal digits into text, using the
 * culture's symbols, patterns and group sizes. Except for hexadecimal, plain integers and
 * non-finite values, a value first becomes a NumberBuffer of digits, scale and sign.
 * ParseFormatSpecifier then decides the route: a letter with an optional precision goes to
 * NumberToString, anything else is a custom pattern for NumberToStringFormat. Both round the
 * buffer in place before laying it out, so a buffer is good for one formatting call. The Append
 * functions add to the caller's string, and an unusable specifier raises FormatError.
 */
#include "platform/format/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/errors/errors.h"
#include "platform/errors/assert.h"

namespace velmora::platform {
namespace {

constexpr const char* kBadSpecifier = "Format specifier was invalid.";

// Digits kept for custom patterns on floating-point values, and the widths from which "G"
// switches to scientific notation for the shortest round-trip digits.
constexpr int kDoubleCustomDigits = 15;
constexpr int kFloatCustomDigits = 7;
// These are floors, not limits: AppendFloating takes the larger of this and the shortest digit
// count, so no round-trip digit is lost. For a double, 1e14 (scale 15) prints in full, while 1e15
// (scale 16) becomes "1E+15".
constexpr int kDoubleGeneralDigits = 15;
constexpr int kFloatGeneralDigits = 7;

// Small enough that adding a precision to an ordinary scale, as the rounding calls do, stays
// within int.
constexpr int kMaxPrecision = 999'999'999;

// Decimal digits of a value: 0.d1d2d3... x 10^scale. The digit text is NUL-terminated so that
// reading one position past the last digit yields 0, which the layout code below relies on.
class NumberBuffer {
 public:
  NumberBuffer() { inline_[0] = '\0'; }
  // Copying is disabled because data_ may point into the object's own inline_; a memberwise copy
  // would keep pointing at the source.
  NumberBuffer(const NumberBuffer&) = delete;
  NumberBuffer& operator=(const NumberBuffer&) = delete;

  void Assign(std::string_view digits) {
    char* target = Reserve(digits.size());
    if (!digits.empty()) std::memcpy(target, digits.data(), digits.size());
    target[digits.size()] = '\0';
  }
  // Returns room for `count` digits plus the NUL: inline up to 63 digits, on the heap beyond that.
  // The caller must write the digits and the terminator itself, as Assign does. Pointers obtained
  // earlier may no longer refer to the current digits afterwards.
  char* Reserve(std::size_t count) {
    if (count + 1 <= sizeof(inline_)) {
      data_ = inline_;
    } else {
      heap_.assign(count + 1, '\0');
      data_ = heap_.data();
    }
    return data_;
  }
  char* digits() { return data_; }
  const char* digits() const { return data_; }
  // Measured from the text rather than stored, so it stays right after RoundNumber shortens the
  // digits by moving the NUL.
  int count() const { return static_cast<int>(std::strlen(data_)); }

  // Position of the decimal point relative to the first digit: "12" with scale 4 is 1200, with
  // scale 1 is 1.2, and with scale -1 is 0.012. Zero is an empty digit string.
  int scale = 0;
  bool negative = false;
  NumberKind kind = NumberKind::Integer;

 private:
  char inline_[64];
  std::string heap_;
  char* data_ = inline_;
};

// Rounds half away from zero so that at most `pos` digits remain, and drops trailing zeros.
// A result of zero loses its sign unless it is floating point (which shows "-0").
void RoundNumber(NumberBuffer& number, int pos) {
  // `pos` may be zero or negative. 0.006 is "6" with scale -2; at two decimals pos is 0, the 6
  // rounds up, and the result is "1" with scale -1, or 0.01. A negative pos skips the loop and
  // leaves zero.
  char* dig = number.digits();
  int i = 0;
  while (i < pos && dig[i] != '\0') ++i;
  // Rounding up drops trailing nines, since each would become 0 and carry. 9.96 kept to two digits
  // ("996", scale 1) runs out of digits to raise, so it becomes "1" with scale 2, which is 10.
  if (i == pos && dig[i] >= '5') {
    while (i > 0 && dig[i - 1] == '9') --i;
    if (i > 0) {
      ++dig[i - 1];
    } else {
      ++number.scale;
      dig[0] = '1';
      i = 1;
    }
  } else {
    while (i > 0 && dig[i - 1] == '0') --i;
  }
  // No digit survived, so the value is now zero; the scale is reset because a leftover one would
  // make the layout code print extra zeros.
  if (i == 0) {
    if (number.kind != NumberKind::FloatingPoint) number.negative = false;
    number.scale = 0;
  }
  dig[i] = '\0';
}

// Splits a standard format into its letter and precision (-1 when absent). Returns '\0' for a
// custom pattern; an empty format is "G".
char ParseFormatSpecifier(std::string_view format, int& precision) {
  precision = -1;
  if (format.empty()) return 'G';
  const char letter = format[0];
  const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (!is_letter) return '\0';
  std::size_t i = 1;
  long long value = 0;
  // The limit is checked after every digit, so `value` cannot overflow however long the digit run
  // is. It also means that an oversized number throws even if later characters would have made the
  // format a custom pattern.
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    value = value * 10 + (format[i] - '0');
    if (value > kMaxPrecision) throw FormatError(kBadSpecifier);
    ++i;
  }
  // Anything after the digits makes the whole text a custom pattern: "F2" is fixed-point with
  // precision 2, while "F2x" is a pattern.
  if (i != format.size()) return '\0';
  if (format.size() > 1) precision = static_cast<int>(value);
  return letter;
}

// Counts of zero or less add nothing, so callers can pass "wanted minus present" without checking
// it first.
void AppendRepeated(std::string& out, char c, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), c);
}

// Writes the exponent letter, sign and digits, zero-padded to at least `min_digits` but never cut:
// 5 with a minimum of 3 gives "E+005", and 123 with a minimum of 2 keeps all three digits.
void AppendExponent(std::string& out, const NumberFormat& info, int value, char exp_char,
                    int min_digits, bool positiveSign) {
  out += exp_char;
  if (value < 0) {
    out += info.negativeSign;
    value = -value;
  } else if (positiveSign) {
    out += info.positiveSign;
  }
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  AppendRepeated(out, '0', min_digits - static_cast<int>(result.ptr - buffer));
  out.append(buffer, result.ptr);
}

// Appends `count` integer digits (digits, then zeros) with group separators.
void AppendGroupedInteger(std::string& out, const char*& dig, int count,
                          const std::vector<int>* groupSizes, const std::string& separator) {
  // Separator positions, counted as digits to their right, ascending. Most numbers need only a
  // handful; very long ones (big integers) spill into the vector.
  int inline_positions[32];
  // The vector may reallocate as it grows, which is why `positions` is refreshed after each
  // push_back.
  std::vector<int> spilled;
  int* positions = inline_positions;
  int position_count = 0;
  if (groupSizes != nullptr && !groupSizes->empty() && !separator.empty()) {
    std::size_t index = 0;
    long long total = (*groupSizes)[0];
    int size = (*groupSizes)[0];
    // The last group size repeats, and a size of 0 ends grouping. Sizes {3, 2} with 7 digits give
    // positions 3 and 5, hence "12,34,567"; {3, 0} gives "1234,567". The strict comparison
    // prevents a separator before the first digit.
    while (size > 0 && total < count) {
      if (position_count == 32 && positions == inline_positions) {
        spilled.assign(inline_positions, inline_positions + 32);
      }
      if (position_count >= 32) {
        spilled.push_back(static_cast<int>(total));
        positions = spilled.data();
      } else {
        positions[position_count] = static_cast<int>(total);
      }
      ++position_count;
      if (index + 1 < groupSizes->size()) size = (*groupSizes)[++index];
      total += size;
    }
  }
  int next = position_count - 1;
  for (int i = 0; i < count; ++i) {
    // `dig` is a reference to the caller's pointer, so AppendFixed carries on with the fraction
    // from where the integer digits stopped.
    out += (*dig != '\0') ? *dig++ : '0';
    if (next >= 0 && count - i - 1 == positions[next]) {
      out += separator;
      --next;
    }
  }
}

// Expects digits already rounded to `decimals` places, since leftover digits are simply not
// written. The sign is the caller's job, and a null `groupSizes` turns grouping off.
void AppendFixed(std::string& out, const NumberBuffer& number, int decimals,
                 const std::vector<int>* groupSizes, const NumberFormat& info) {
  const char* dig = number.digits();
  int dig_pos = number.scale;
  if (dig_pos > 0) {
    AppendGroupedInteger(out, dig, dig_pos, groupSizes, info.groupSeparator);
  } else {
    out += '0';
  }
  if (decimals > 0) {
    out += info.decimalSeparator;
    // A negative scale means zeros between the point and the first digit: 0.05 is "5" with scale
    // -1, so at two decimals one zero is written and one place is left for the 5.
    if (dig_pos < 0) {
      const int zeros = std::min(-dig_pos, decimals);
      AppendRepeated(out, '0', zeros);
      decimals -= zeros;
    }
    while (decimals > 0) {
      out += (*dig != '\0') ? *dig++ : '0';
      --decimals;
    }
  }
}

// `digits` counts the significant digits including the one before the point, so 1 writes no
// decimal separator.
void AppendScientific(std::string& out, const NumberBuffer& number, int digits,
                      const NumberFormat& info, char exp_char) {
  const char* dig = number.digits();
  out += (*dig != '\0') ? *dig++ : '0';
  if (digits != 1) out += info.decimalSeparator;
  while (--digits > 0) out += (*dig != '\0') ? *dig++ : '0';
  // The buffer holds 0.d1d2..., but the output shows d1.d2..., so the exponent is one less than
  // the scale. Zero has scale 0 and would otherwise show an exponent of -1.
  const int exponent = number.digits()[0] == '\0' ? 0 : number.scale - 1;
  AppendExponent(out, info, exponent, exp_char, 3, true);
}

void AppendGeneral(std::string& out, const NumberBuffer& number, int max_digits,
                   const NumberFormat& info, char exp_char, bool suppress_scientific) {
  int dig_pos = number.scale;
  bool scientific = false;
  // Scientific notation starts below 0.0001: that value has scale -3 and prints in full, while
  // 0.00001 has scale -4 and becomes "1E-05".
  if (!suppress_scientific && (dig_pos > max_digits || dig_pos < -3)) {
    dig_pos = 1;
    scientific = true;
  }
  const char* dig = number.digits();
  if (dig_pos > 0) {
    do {
      out += (*dig != '\0') ? *dig++ : '0';
    } while (--dig_pos > 0);
  } else {
    out += '0';
  }
  // The negative-position test also matters when there are no digits: a Decimal zero with scale -2
  // prints "0.00", keeping its decimal places.
  if (*dig != '\0' || dig_pos < 0) {
    out += info.decimalSeparator;
    AppendRepeated(out, '0', -dig_pos);
    while (*dig != '\0') out += *dig++;
  }
  if (scientific) AppendExponent(out, info, number.scale - 1, exp_char, 2, true);
}

// Lays out a percent or currency pattern: '#' the number, '-' the negative sign, 'S' the symbol,
// ' ' the culture's spacing; other characters as they are.
void AppendPattern(std::string& out, std::string_view pattern, const NumberBuffer& number,
                   int decimals, const NumberFormat& info, const std::string& symbol,
                   const std::string& spacing) {
  for (char c : pattern) {
    switch (c) {
      case '#':
        AppendFixed(out, number, decimals, &info.groupSizes, info);
        break;
      case '-':
        out += info.negativeSign;
        break;
      case 'S':
        out += symbol;
        break;
      case ' ':
        out += spacing;
        break;
      default:
        out += c;
    }
  }
}

// The culture's pattern number is the index into these tables, so the order of entries must not
// change. AppendPattern expands the symbols.
constexpr std::string_view kPercentPositive[] = {"# S", "#S", "S#", "S #"};
constexpr std::string_view kPercentNegative[] = {"-# S", "-#S",  "-S#",  "S-#",  "S#-",  "#-S",
                                                 "#S-",  "-S #", "# S-", "S #-", "S -#", "#- S"};
constexpr std::string_view kCurrencyPositive[] = {"S#", "#S", "S #", "# S"};
constexpr std::string_view kCurrencyNegative[] = {"(S#)", "-S#",  "S-#",   "S#-",   "(#S)", "-#S",
                                                  "#-S",  "#S-",  "-# S",  "-S #",  "# S-", "S #-",
                                                  "S -#", "#- S", "(S #)", "(# S)", "S- #"};

// An index outside the table falls back to entry 0 instead of reading past the end.
template <std::size_t N>
std::string_view PatternAt(const std::string_view (&patterns)[N], int index) {
  return patterns[(index >= 0 && static_cast<std::size_t>(index) < N) ? index : 0];
}

// Standard formats on a digit buffer. `max_digits` is the precision (-1 when absent).
void NumberToString(std::string& out, NumberBuffer& number, char fmt, int max_digits,
                    const NumberFormat& info) {
  switch (fmt) {
    case 'C':
    case 'c': {
      if (max_digits < 0) max_digits = info.currencyDecimalDigits;
      // Rounding must come before the pattern is chosen, because it can clear the sign: a Decimal
      // -0.001 at two decimals becomes zero and takes the positive pattern. A floating-point value
      // keeps its sign and takes the negative one.
      RoundNumber(number, number.scale + max_digits);
      const std::string_view pattern =
          number.negative ? PatternAt(kCurrencyNegative, info.currencyNegativePattern)
                          : PatternAt(kCurrencyPositive, info.currencyPositivePattern);
      AppendPattern(out, pattern, number, max_digits, info, info.currencySymbol,
                    info.currencySpacing);
      return;
    }
    case 'F':
    case 'f':
    case 'N':
    case 'n': {
      if (max_digits < 0) max_digits = info.numberDecimalDigits;
      RoundNumber(number, number.scale + max_digits);
      if (number.negative) out += info.negativeSign;
      const bool grouped = fmt == 'N' || fmt == 'n';
      AppendFixed(out, number, max_digits, grouped ? &info.groupSizes : nullptr, info);
      return;
    }
    case 'E':
    case 'e': {
      if (max_digits < 0) max_digits = 6;
      // The precision counts digits after the point, so one is added for the leading digit: "E2"
      // on 12345 keeps "123" and prints "1.23E+004".
      ++max_digits;
      RoundNumber(number, max_digits);
      if (number.negative) out += info.negativeSign;
      AppendScientific(out, number, max_digits, info, fmt);
      return;
    }
    case 'R':
    case 'r':
      // AppendDigits turns "R" on an Integer into "G" before calling, so that case does not reach
      // this check from there.
      if (number.kind != NumberKind::FloatingPoint) throw FormatError(kBadSpecifier);
      fmt = fmt == 'R' ? 'G' : 'g';
      [[fallthrough]];
    case 'G':
    case 'g': {
      // Set for a Decimal without a precision, which keeps its trailing zeros and never turns
      // scientific: 1.50 stays "1.50". With "G0" the same value goes through RoundNumber and
      // prints "1.5".
      bool no_rounding = false;
      if (max_digits < 1) {
        if (number.kind == NumberKind::Decimal && max_digits == -1) {
          no_rounding = true;
        } else if (number.kind == NumberKind::Integer) {
          // Whole numbers print in full: trailing zeros are not digits of the buffer.
          max_digits = std::max(number.count(), number.scale);
        } else {
          max_digits = number.count();
        }
      }
      if (!no_rounding) RoundNumber(number, max_digits);
      if (number.negative && !(no_rounding && number.digits()[0] == '\0')) {
        out += info.negativeSign;
      }
      AppendGeneral(out, number, max_digits, info, fmt == 'G' ? 'E' : 'e', no_rounding);
      return;
    }
    case 'P':
    case 'p': {
      if (max_digits < 0) max_digits = info.percentDecimalDigits;
      // Multiplies by 100 by moving the point, before rounding, so that the precision applies to
      // the percentage: 0.1234 with "P1" gives 12.3. For zero, RoundNumber sets the scale back to
      // 0.
      number.scale += 2;
      RoundNumber(number, number.scale + max_digits);
      const std::string_view pattern =
          number.negative ? PatternAt(kPercentNegative, info.percentNegativePattern)
                          : PatternAt(kPercentPositive, info.percentPositivePattern);
      AppendPattern(out, pattern, number, max_digits, info, info.percentSymbol,
                    info.percentSpacing);
      return;
    }
    case 'D':
    case 'd': {
      if (number.kind != NumberKind::Integer) throw FormatError(kBadSpecifier);
      RoundNumber(number, number.scale);  // drops trailing zeros; an integer has no fraction
      if (number.negative) out += info.negativeSign;
      // The scale of a nonzero integer is its digit count, including the trailing zeros missing
      // from the buffer. Zero has scale 0 but still prints one digit. The sign is not counted in
      // the padding.
      const int length = number.digits()[0] == '\0' ? 1 : number.scale;
      AppendRepeated(out, '0', max_digits - length);
      const char* dig = number.digits();
      if (*dig == '\0') {
        out += '0';
      } else {
        for (int i = 0; i < number.scale; ++i) out += (*dig != '\0') ? *dig++ : '0';
      }
      return;
    }
    default:
      throw FormatError(kBadSpecifier);
  }
}

// Index just after the `section`-th unquoted ';' (0 for the first section, or when that section
// is absent or empty).
std::size_t FindSection(std::string_view format, int section) {
  if (section == 0) return 0;
  std::size_t src = 0;
  while (src < format.size()) {
    const char ch = format[src++];
    switch (ch) {
      case '\'':
      case '"':
        while (src < format.size() && format[src++] != ch) {
        }
        break;
      case '\\':
        if (src < format.size()) ++src;
        break;
      case ';':
        if (--section != 0) break;
        // An empty section falls back to the first one: in "0;;zero", section 1 gives 0 and
        // section 2 gives 3.
        if (src < format.size() && format[src] != ';') return src;
        return 0;
      default:
        break;
    }
  }
  return 0;
}

// Per-mille sign U+2030 in UTF-8.
constexpr std::string_view kPerMille = "\xE2\x80\xB0";

// `pos` must not exceed format.size(), or substr throws; both callers test it in their loop
// condition.
bool IsPerMilleAt(std::string_view format, std::size_t pos) {
  return format.substr(pos, kPerMille.size()) == kPerMille;
}

// Custom patterns ("#,##0.00;(#,##0.00);zero").
void NumberToStringFormat(std::string& out, NumberBuffer& number, std::string_view format,
                          const NumberFormat& info) {
  // Works in two passes over one section. The first counts placeholders, rounds the number and
  // fixes the layout; the second writes text. Both must agree on what is a placeholder, a literal
  // or an exponent, so a change to one switch usually needs the same change in the other. The
  // starting length is kept for the late insertion of a sign.
  const std::size_t start_length = out.size();
  int digit_count = 0, decimal_pos = -1, first_digit = 0x7FFFFFFF, last_digit = 0;
  int thousand_pos = -1, thousand_count = 0, scale_adjust = 0;
  bool scientific = false, thousand_seps = false;
  std::size_t section = FindSection(format, number.digits()[0] == '\0' ? 2
                                            : number.negative          ? 1
                                                                       : 0);

  // Repeats only when rounding turns the value into zero and another section applies. All counters
  // are reset because they describe the section just left; the digits are then empty, so the next
  // round ends the loop.
  while (true) {
    digit_count = 0;
    decimal_pos = -1;
    first_digit = 0x7FFFFFFF;
    last_digit = 0;
    scientific = false;
    thousand_pos = -1;
    thousand_count = 0;
    thousand_seps = false;
    scale_adjust = 0;
    std::size_t src = section;
    while (src < format.size() && format[src] != ';') {
      if (IsPerMilleAt(format, src)) {
        scale_adjust += 3;
        src += kPerMille.size();
        continue;
      }
      const char ch = format[src++];
      switch (ch) {
        case '#':
          ++digit_count;
          break;
        case '0':
          if (first_digit == 0x7FFFFFFF) first_digit = digit_count;
          ++digit_count;
          last_digit = digit_count;
          break;
        case '.':
          if (decimal_pos < 0) decimal_pos = digit_count;
          break;
        case ',':
          // A comma counts only after a placeholder and before the point. Commas directly before
          // the point, or at the end of the integer part, each divide by 1000; one with
          // placeholders on both sides asks for grouping. "#,#," does both.
          if (digit_count > 0 && decimal_pos < 0) {
            if (thousand_pos >= 0) {
              if (thousand_pos == digit_count) {
                ++thousand_count;
                break;
              }
              thousand_seps = true;
            }
            thousand_pos = digit_count;
            thousand_count = 1;
          }
          break;
        case '%':
          scale_adjust += 2;
          break;
        case '\'':
        case '"':
          while (src < format.size() && format[src++] != ch) {
          }
          break;
        case '\\':
          if (src < format.size()) ++src;
          break;
        case 'E':
        case 'e':
          // An exponent needs at least one zero after the letter or its sign; otherwise the E is
          // plain text. Its zeros are skipped here so that they are not counted as digit
          // placeholders.
          if ((src < format.size() && format[src] == '0') ||
              (src + 1 < format.size() && (format[src] == '+' || format[src] == '-') &&
               format[src + 1] == '0')) {
            while (++src < format.size() && format[src] == '0') {
            }
            scientific = true;
          }
          break;
        default:
          break;
      }
    }
    if (decimal_pos < 0) decimal_pos = digit_count;
    if (thousand_pos >= 0) {
      // "0,," on 1234567 has both commas at position 1, the decimal position, so the scale drops
      // by 6 from 7 to 1 and the output is "1".
      if (thousand_pos == decimal_pos) {
        scale_adjust -= thousand_count * 3;
      } else {
        thousand_seps = true;
      }
    }
    if (number.digits()[0] != '\0') {
      number.scale += scale_adjust;
      // Number of digits to keep: all integer digits plus one per fraction placeholder. 1234.567
      // with "0.00" gives 4 + 3 - 1 = 6, leaving "123457". In scientific form the placeholders
      // alone set the count.
      const int pos = scientific ? digit_count : number.scale + digit_count - decimal_pos;
      RoundNumber(number, pos);
      if (number.digits()[0] == '\0') {
        // A value that rounds to zero is shown with the zero section: 0.004 under
        // "0.00;-0.00;zero" prints "zero". If there is no such section, FindSection gives the
        // first one, even for a value that started in the negative section.
        const std::size_t zero_section = FindSection(format, 2);
        if (zero_section != section) {
          section = zero_section;
          continue;
        }
      }
    } else {
      if (number.kind != NumberKind::FloatingPoint) number.negative = false;
      number.scale = 0;
    }
    break;
  }

  // Both limits are re-expressed relative to the decimal point, where 1 is the units digit and 0
  // the first decimal. "#,##0.00" gives first_digit 1 and last_digit -2: zeros are forced from the
  // units place through the second decimal.
  first_digit = first_digit < decimal_pos ? decimal_pos - first_digit : 0;
  last_digit = last_digit > decimal_pos ? decimal_pos - last_digit : 0;
  int dig_pos, adjust;
  if (scientific) {
    dig_pos = decimal_pos;
    adjust = 0;
  } else {
    // `adjust` compares integer digits with integer placeholders. 12345 under "#,##0" gives 5 - 4
    // = 1 digit too many, while 7 under "000" gives 1 - 3 = -2, two placeholders without a digit.
    dig_pos = number.scale > decimal_pos ? number.scale : decimal_pos;
    adjust = number.scale - decimal_pos;
  }

  // Digit positions (counted from the decimal point leftwards) after which a separator goes.
  std::vector<int> separator_positions;  // ascending
  if (thousand_seps && !info.groupSeparator.empty() && !info.groupSizes.empty()) {
    std::size_t index = 0;
    long long total = info.groupSizes[0];
    int size = total;
    // In the non-scientific case this equals the scale. Taking the larger of it and first_digit
    // lets forced zeros be grouped too: 1234 under "0,000,000" prints "0,001,234".
    const int total_digits = dig_pos + (adjust < 0 ? adjust : 0);
    const int num_digits = first_digit > total_digits ? first_digit : total_digits;
    while (num_digits > total && size != 0) {
      separator_positions.push_back(static_cast<int>(total));
      if (index + 1 < info.groupSizes.size()) size = info.groupSizes[++index];
      total += size;
    }
  }
  int separator_index = static_cast<int>(separator_positions.size()) - 1;
  // Must run after a digit is written and before dig_pos is decremented, since dig_pos still names
  // that digit. Positions are used from the largest down, each at most once.
  auto maybe_separator = [&]() {
    if (thousand_seps && dig_pos > 1 && separator_index >= 0 &&
        dig_pos == separator_positions[separator_index] + 1) {
      out += info.groupSeparator;
      --separator_index;
    }
  };

  // Only the first section gets an automatic sign; a separate negative section supplies its own
  // marking. With scale 0 the sign waits until the end, when it is known whether anything was
  // written.
  if (number.negative && section == 0 && number.scale != 0) out += info.negativeSign;

  bool decimal_written = false;
  const char* cur = number.digits();
  std::size_t src = section;
  while (src < format.size() && format[src] != ';') {
    if (IsPerMilleAt(format, src)) {
      out += info.perMilleSymbol;
      src += kPerMille.size();
      continue;
    }
    const char ch = format[src++];
    // Integer digits beyond the placeholders all come out at the first placeholder or point, so a
    // short pattern never cuts off the high digits: 1234 under "0" prints "1234".
    if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
      while (adjust > 0) {
        out += (*cur != '\0') ? *cur++ : '0';
        maybe_separator();
        --dig_pos;
        --adjust;
      }
    }
    switch (ch) {
      case '#':
      case '0': {
        char c;
        // The number has no digit for this place yet. It shows as '0' only from first_digit
        // rightwards, which also covers zeros after the point: 0.005 under "#.###" writes nothing
        // for the first '#', then ".005".
        if (adjust < 0) {
          ++adjust;
          c = dig_pos <= first_digit ? '0' : '\0';
        } else {
          // Once the digits run out, zeros continue only up to the last '0' placeholder: 1.5 under
          // "0.00##" prints "1.50".
          c = (*cur != '\0') ? *cur++ : dig_pos > last_digit ? '0' : '\0';
        }
        if (c != '\0') {
          out += c;
          maybe_separator();
        }
        --dig_pos;
        break;
      }
      case '.':
        // Only the first point counts. It is written when a '0' follows it or fraction digits
        // remain, so 5 under "#.##" prints "5" without a trailing point.
        if (dig_pos != 0 || decimal_written) break;
        if (last_digit < 0 || (decimal_pos < digit_count && *cur != '\0')) {
          out += info.decimalSeparator;
          decimal_written = true;
        }
        break;
      case '%':
        out += info.percentSymbol;
        break;
      case ',':
        break;
      case '\'':
      case '"':
        while (src < format.size() && format[src] != ch) out += format[src++];
        if (src < format.size()) ++src;
        break;
      case '\\':
        if (src < format.size()) out += format[src++];
        break;
      case 'E':
      case 'e': {
        bool positiveSign = false;
        int zeros = 0;
        if (scientific) {
          // Counted here because the loop below steps over the current character first. In the
          // signed forms that step passes the sign instead, so they start from 0.
          if (src < format.size() && format[src] == '0') {
            ++zeros;
          } else if (src + 1 < format.size() && format[src] == '+' && format[src + 1] == '0') {
            positiveSign = true;
          } else if (src + 1 < format.size() && format[src] == '-' && format[src + 1] == '0') {
            // "E-0": sign only when negative
          } else {
            out += ch;
            break;
          }
          while (++src < format.size() && format[src] == '0') ++zeros;
          if (zeros > 10) zeros = 10;
          // The mantissa shows decimal_pos digits before the point, so the exponent shrinks by
          // that many: 12345 under "0.00E+00" gives 5 - 1 = 4 and prints "1.23E+04".
          const int exponent = number.digits()[0] == '\0' ? 0 : number.scale - decimal_pos;
          AppendExponent(out, info, exponent, ch, zeros, positiveSign);
          scientific = false;
        } else {
          // Reached for a plain E and for exponents after the first. Following zeros are copied as
          // text because the first pass did not count them as placeholders.
          out += ch;
          if (src < format.size()) {
            if (format[src] == '+' || format[src] == '-') out += format[src++];
            while (src < format.size() && format[src] == '0') out += format[src++];
          }
        }
        break;
      }
      default:
        out += ch;
        break;
    }
  }
  // With scale 0 the pattern may have produced nothing, as a floating-point -0 under "#" does; the
  // sign is then left out rather than standing alone.
  if (number.negative && section == 0 && number.scale == 0 && out.size() > start_length) {
    out.insert(start_length, info.negativeSign);
  }
}

void FormatBuffer(std::string& out, NumberBuffer& number, std::string_view format,
                  const NumberFormat& info) {
  int precision;
  const char fmt = ParseFormatSpecifier(format, precision);
  if (fmt == '\0') {
    NumberToStringFormat(out, number, format, info);
  } else {
    NumberToString(out, number, fmt, precision, info);
  }
}

// Fills `number` with the magnitude's decimal digits.
void SetInteger(NumberBuffer& number, std::uint64_t magnitude, bool negative) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
  std::size_t length = static_cast<std::size_t>(result.ptr - buffer);
  number.kind = NumberKind::Integer;
  number.negative = negative;
  if (magnitude == 0) {
    number.Assign({});
    number.scale = 0;
    return;
  }
  // The scale is taken before the trailing zeros are removed, so the value is kept: 1200 becomes
  // "12" with scale 4.
  number.scale = static_cast<int>(length);
  while (length > 0 && buffer[length - 1] == '0') --length;
  number.Assign(std::string_view(buffer, length));
}

// Produces the lowest nibble first and then writes them in reverse. The do-while yields one digit
// for zero, and 64 bits give at most 16 nibbles, which fills the buffer exactly. Precision is a
// minimum width, so -1 adds no padding.
void AppendHex(std::string& out, std::uint64_t bits, int precision, bool upper) {
  char buffer[16];
  int length = 0;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    buffer[length++] = digits[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  AppendRepeated(out, '0', precision - length);
  while (length > 0) out += buffer[--length];
}

// Fast path for "", "G", "D" on integers: no buffer, no rounding.
bool TryAppendPlainInteger(std::string& out, std::uint64_t magnitude, bool negative, char fmt,
                           int precision, const NumberFormat& info) {
  // "G" with an explicit positive precision may need rounding or an exponent, so it takes the
  // buffer route. "D" is handled here for any precision.
  const bool general = (fmt == 'G' || fmt == 'g') && precision <= 0;
  const bool decimal = fmt == 'D' || fmt == 'd';
  if (!general && !decimal) return false;
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
  if (negative) out += info.negativeSign;
  if (decimal) AppendRepeated(out, '0', precision - static_cast<int>(result.ptr - buffer));
  out.append(buffer, result.ptr);
  return true;
}

void AppendInteger(std::string& out, std::uint64_t magnitude, bool negative, std::uint64_t bits,
                   std::string_view format, const Culture& culture) {
  const NumberFormat& info = culture.Numbers();
  int precision;
  const char fmt = ParseFormatSpecifier(format, precision);
  // Hexadecimal shows the masked bit pattern and ignores the sign and magnitude, so it is handled
  // before either is used: -1 with 8 bits prints "FF".
  if (fmt == 'X' || fmt == 'x') {
    AppendHex(out, bits, precision, fmt == 'X');
    return;
  }
  if (TryAppendPlainInteger(out, magnitude, negative, fmt, precision, info)) return;
  NumberBuffer number;
  SetInteger(number, magnitude, negative);
  if (fmt == '\0') {
    NumberToStringFormat(out, number, format, info);
  } else {
    NumberToString(out, number, fmt, precision, info);
  }
}

// Parses to_chars scientific output ("d.ddde+XX") into the buffer.
template <class T>
void SetFloating(NumberBuffer& number, T value, int significant_digits) {
  number.kind = NumberKind::FloatingPoint;
  number.negative = std::signbit(value);
  if (value == 0) {
    number.Assign({});
    number.scale = 0;
    return;
  }
  char buffer[64];
  const T magnitude = std::fabs(value);
  // A count of 0 asks for the shortest text that reads back to the same value. A positive count
  // fixes the significant digits, and one is subtracted because to_chars counts only those after
  // the point.
  auto result = significant_digits > 0
                    ? std::to_chars(buffer, buffer + sizeof(buffer), magnitude,
                                    std::chars_format::scientific, significant_digits - 1)
                    : std::to_chars(buffer, buffer + sizeof(buffer), magnitude,
                                    std::chars_format::scientific);
  VELMORA_ASSERT(result.ec == std::errc(), "to_chars: the buffer is too small");
  const char* end = result.ptr;
  const char* e = static_cast<const char*>(std::memchr(buffer, 'e', end - buffer));
  char digits[40];
  int count = 0;
  for (const char* p = buffer; p < e; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  while (count > 0 && digits[count - 1] == '0') --count;
  int exponent = 0;
  // from_chars does not accept a leading '+', so it is skipped; a '-' is left for it to read.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  // The text is d.ddd but the buffer means 0.dddd, hence the extra 1: 0.05 arrives as "5e-02" and
  // is stored as "5" with scale -1.
  number.scale = exponent + 1;
  number.Assign(std::string_view(digits, static_cast<std::size_t>(count)));
}

template <class T>
void AppendFloating(std::string& out, T value, std::string_view format, const Culture& culture,
                    int custom_digits, int general_digits) {
  const NumberFormat& info = culture.Numbers();
  // Comes before the format is parsed, so NaN and infinities print their symbol even with a
  // specifier that would otherwise throw.
  if (!std::isfinite(value)) {
    if (std::isnan(value)) {
      out += info.nanSymbol;
    } else {
      out += value < 0 ? info.negativeInfinitySymbol : info.positiveInfinitySymbol;
    }
    return;
  }
  int precision;
  const char fmt = ParseFormatSpecifier(format, precision);
  NumberBuffer number;
  if (fmt == '\0') {
    // The limited digit count hides binary noise: as a double, 0.1 + 0.2 is cut to 15 digits and a
    // custom pattern sees 0.3. The standard formats below start from the shortest round-trip
    // digits instead.
    SetFloating(number, value, custom_digits);
    NumberToStringFormat(out, number, format, info);
    return;
  }
  switch (fmt) {
    case 'D':
    case 'd':
    case 'X':
    case 'x':
      throw FormatError(kBadSpecifier);
    default:
      break;
  }
  SetFloating(number, value, 0);
  const bool shortest_general =
      ((fmt == 'G' || fmt == 'g') && precision <= 0) || fmt == 'R' || fmt == 'r';
  // Makes the precision at least the digit count, so RoundNumber drops nothing, and also sets
  // where scientific notation begins. Any precision given with "R" is overridden.
  if (shortest_general) precision = std::max(number.count(), general_digits);
  NumberToString(out, number, fmt, precision, info);
}

}  // namespace

void AppendSigned(std::string& out, std::int64_t value, int bits, std::string_view format,
                  const Culture& culture) {
  // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude does
  // not fit in int64_t.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint64_t pattern = static_cast<std::uint64_t>(value);
  // Cuts the sign-extended value down to its own width for hexadecimal output. The guard is needed
  // because shifting a 64-bit value by 64 is undefined.
  if (bits < 64) pattern &= (std::uint64_t{1} << bits) - 1;
  AppendInteger(out, magnitude, value < 0, pattern, format, culture);
}

void AppendUnsigned(std::string& out, std::uint64_t value, int bits, std::string_view format,
                    const Culture& culture) {
  std::uint64_t pattern = value;
  if (bits < 64) pattern &= (std::uint64_t{1} << bits) - 1;
  AppendInteger(out, value, false, pattern, format, culture);
}

void AppendDouble(std::string& out, double value, std::string_view format, const Culture& culture) {
  AppendFloating(out, value, format, culture, kDoubleCustomDigits, kDoubleGeneralDigits);
}

void AppendFloat(std::string& out, float value, std::string_view format, const Culture& culture) {
  AppendFloating(out, value, format, culture, kFloatCustomDigits, kFloatGeneralDigits);
}

void AppendDigits(std::string& out, const DecimalDigits& value, std::string_view format,
                  const Culture& culture) {
  std::string_view digits = value.digits;
  int scale = value.scale;
  // Each leading zero removed lowers the scale by one, which keeps the value: "007" with scale 3
  // becomes "7" with scale 1.
  while (!digits.empty() && digits.front() == '0') {
    digits.remove_prefix(1);
    --scale;
  }
  if (value.kind != NumberKind::Decimal) {
    while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  }
  NumberBuffer number;
  number.Assign(digits);
  // A Decimal zero keeps its scale to remember its decimal places: "000" with scale 1 ends with
  // scale -2 and prints as "0.00" under "G". The other kinds use the plain zero form, with scale
  // 0.
  number.scale = digits.empty() && value.kind != NumberKind::Decimal ? 0 : scale;
  number.negative = value.negative && (!digits.empty() || value.kind == NumberKind::FloatingPoint);
  number.kind = value.kind;
  int precision;
  const char fmt = ParseFormatSpecifier(format, precision);
  if (fmt == 'X' || fmt == 'x') throw FormatError(kBadSpecifier);
  // Round trip of an exact whole number is simply all of its digits.
  if ((fmt == 'R' || fmt == 'r') && number.kind == NumberKind::Integer) {
    NumberToString(out, number, 'G', -1, culture.Numbers());
    return;
  }
  FormatBuffer(out, number, format, culture.Numbers());
}

std::string FormatNumber(const DecimalDigits& number, std::string_view format,
                         const Culture& culture) {
  std::string out;
  AppendDigits(out, number, format, culture);
  return out;
}

}  // namespace velmora::platform
