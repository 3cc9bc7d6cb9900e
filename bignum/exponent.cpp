/*
 * Turns a mantissa with a decimal exponent, or a plain integer, into short display text such as
 * 1.23 M. Two unit systems are in play: a fixed table of names looked up by exponent, used for
 * unsigned integers, and a computed series of K, M, B, T followed by letter codes, used by the
 * notation functions. The latter split the exponent into a group of three decades, which picks the
 * unit, and a remainder of 0 to 2, which is multiplied into the mantissa. Signed integers are
 * first reduced to a mantissa and exponent, then join that path. Nothing here keeps mutable state,
 * and the tables are constant-initialised, so other static initialisers can read them.
 */
#include "bignum/exponent.h"

#include <cmath>

#include "platform/errors/errors.h"
#include "platform/format/format.h"
#include "platform/format/number_format.h"

namespace velmora {

using platform::Culture;
using platform::Decimal;

// Row n must hold exponent 3n, because the lookup indexes by exponent / 3 and does not search. A
// row inserted, dropped or reordered would give every later exponent the wrong unit.
constinit const std::array<Exponent::ExponentName, 104> Exponent::Exponents = {{
    {0, "", ""},
    {3, "K", "Thousand"},
    {6, "M", "Million"},
    {9, "B", "Billion"},
    {12, "T", "Trillion"},
    {15, "Qn", "Quadrillion"},
    {18, "Qt", "Quintillion"},
    {21, "Sx", "Sextillion"},
    {24, "Sp", "Septillion"},
    {27, "Oc", "Octillion"},
    {30, "No", "Nonillion"},
    {33, "Dc", "Decillion"},
    {36, "Und", "Undecillion"},
    {39, "Dud", "Duodecillion"},
    {42, "Trd", "Tredecillion"},
    {45, "Qtd", "Quattuordecillion"},
    {48, "Qnd", "Quindecillion"},
    {51, "Sxd", "Sexdecillion"},
    {54, "Spd", "Septendecillion"},
    {57, "Ocd", "Octodecillion"},
    {60, "Nod", "Novendecillion"},
    {63, "Vig", "Vigintillion"},
    {66, "Unv", "Unvigintillion"},
    {69, "Duv", "Duovigintillion"},
    {72, "Trv", "Trevigintillion"},
    {75, "Qtv", "Quattuorvigintillion"},
    {78, "Qnv", "Quinquavigintillion"},
    {81, "Sxv", "Sexvigintillion"},
    {84, "Spv", "Septemvigintillion"},
    {87, "Ocv", "Octovigintillion"},
    {90, "Nov", "Novemvigintillion"},
    {93, "Trg", "Trigintillion"},
    {96, "Unt", "Untrigintillion"},
    {99, "Dut", "Duotrigintillion"},
    {102, "Trt", "Tretrigintillion"},
    {105, "Qtt", "Quattuortrigintillion"},
    {108, "Qnt", "Quinquatrigintillion"},
    {111, "Sxt", "Sextrigintillion"},
    {114, "Spt", "Septentrigintillion"},
    {117, "Oct", "Octotrigintillion"},
    {120, "Nvt", "Noventrigintillion"},
    {123, "Qug", "Quadragintillion"},
    {126, "Unq", "Unquadragintillion"},
    {129, "Duq", "Duoquadragintillion"},
    {132, "Trq", "Trequadragintillion"},
    {135, "Qtq", "Quattuorquadragintillion"},
    {138, "Qnq", "Quinquaquadragintillion"},
    {141, "Sxq", "Sexquadragintillion"},
    {144, "Spq", "Septenquadragintillion"},
    {147, "Ocq", "Octoquadragintillion"},
    {150, "Nvq", "Novenquadragintillion"},
    {153, "Qng", "Quinquagintillion"},
    {156, "Unu", "Unquinquagintillion"},
    {159, "Duu", "Duoquinquagintillion"},
    {162, "Tru", "Trequinquagintillion"},
    {165, "Qtu", "Quattuorquinquagintillion"},
    {168, "Qnu", "Quinquaquinquagintillion"},
    {171, "Sxu", "Sexquinquagintillion"},
    {174, "Spu", "Septenquinquagintillion"},
    {177, "Ocu", "Octoquinquagintillion"},
    {180, "Nvu", "Novenquinquagintillion"},
    {183, "Sxg", "Sexagintillion"},
    {186, "Uns", "Unsexagintillion"},
    {189, "Dus", "Duosexagintillio"},
    {192, "Trs", "Tresexagintillion"},
    {195, "Qts", "Quattuorsexagintillion"},
    {198, "Qns", "Quinquasexagintillion"},
    {201, "Sxs", "Sexsexagintillion"},
    {204, "Sps", "Septensexagintillion"},
    {207, "Ocs", "Octosexagintillion"},
    {210, "Nvs", "Novensexagintillion"},
    {213, "Seg", "Septuagintillion"},
    {216, "Unp", "Unseptuagintillion"},
    {219, "Dup", "Duoseptuagintillion"},
    {222, "Trp", "Treseptuagintillion"},
    {225, "Qtp", "Quattuorseptuagintillion"},
    {228, "Qnp", "Quinquaseptuagintillion"},
    {231, "Sxp", "Sexseptuagintillion"},
    {234, "Spp", "Septenseptuagintillion"},
    {237, "Ocp", "Octoseptuagintillion"},
    {240, "Nvp", "Novenseptuagintillion"},
    {243, "Ocg", "Octogintillion"},
    {246, "Uno", "Unoctogintillion"},
    {249, "Duo", "Duooctogintillion"},
    {252, "Tro", "Treoctogintillion"},
    {255, "Qto", "Quattuoroctogintillion"},
    {258, "Qno", "Quinquaoctogintillion"},
    {261, "Sxo", "Sexoctogintillion"},
    {264, "Spo", "Septenoctogintillion"},
    {267, "Oco", "Octooctogintillion"},
    {270, "Nvo", "Novenoctogintillion"},
    {273, "Nog", "Nonagintillion"},
    {276, "Unn", "Unnonagintillion"},
    {279, "Dun", "Duononagintillion"},
    {282, "Trn", "Trenonagintillion"},
    {285, "Qtn", "Quattuornonagintillion"},
    {288, "Qnn", "Quinquanonagintillion"},
    {291, "Sxn", "Sexnonagintillion"},
    {294, "Spn", "Septennonagintillion"},
    {297, "Ocn", "Octononagintillion"},
    {300, "Nvn", "Novennonagintillion"},
    {303, "Cen", "Centillion"},
    {306, "Uncn", "Uncentillion"},
    {309, "Ducn", "Duocentillion"},
}};

// The fallback unit of both systems: for exponents from ExponentMax upwards in the table lookup,
// and for groups past the last letter code. The abbreviation carries its own leading point.
constinit const Exponent::ExponentName Exponent::Infinity{999, ".INF", "Infinity"};

namespace {

// 26 single letters plus 26 x 26 pairs make 702 codes, numbered 0 to 701.
constexpr int32_t kLastLetterCode = 26 * 27 - 1;  // "zz"

// A null culture means the invariant one. The result is a reference, so a culture passed in must
// outlive its use.
const Culture& Resolve(const Culture* culture) {
  return culture != nullptr ? *culture : Culture::Invariant();
}

// 10^exponent as the engine's single-precision power computes it: in double, then rounded.
float PowerOfTenF(int32_t exponent) {
  // Finite in single precision up to 10^38; the callers here pass at most 18. Far below zero the
  // result becomes 0, so a mantissa scaled by it shows as zero.
  return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

// The first `count` characters, counted in UTF-16 code units as the platform's texts count them.
std::string CutToCharacters(std::string text, size_t count) {
  // Only the byte length of the prefix is taken, before the resize, so the text is shortened in
  // place and no view into it is kept.
  text.resize(platform::Utf16Prefix(text, count).size());
  return text;
}

// Unit of a group of three decades: "K".."T" for groups 1 to 4, then the letter code of
// group - letterOffset. Beyond the last letter code the unit is the infinity name rather than a
// failure, because the display texts of the big number types promise never to fail.
std::string GroupUnit(int32_t group, int32_t letterOffset) {
  // The group must not be negative, since it indexes this array directly.
  static constexpr std::string_view kNamed[] = {"", "K", "M", "B", "T"};
  if (group <= 4) return std::string(kNamed[group]);
  // Groups reach this line from 5 upwards and the offsets in use are at most 5, so the code is
  // never negative and GetEasyExponent cannot throw. With offset 5, group 5 gives "a" and group
  // 706 gives "zz"; group 707, exponent 2121, is the first to get the infinity name.
  const int32_t code = group - letterOffset;
  if (code > kLastLetterCode) return std::string(Exponent::Infinity.abbr);
  return Exponent::GetEasyExponent(code);
}

// Shared last step of both To_aa_Notation overloads. For group 0 the number is returned bare and
// the caller's format is not applied.
std::string FillNotation(std::string text, int32_t group, std::string_view format,
                         const Culture& culture) {
  // The decimal point counts as one of the five characters, so 12.345 becomes 12.34 and 123.456
  // becomes 123.4.
  text = CutToCharacters(std::move(text), 5);
  if (group == 0) return text;
  const std::string unit = GroupUnit(group, 5);
  return platform::Format(culture, format, text, unit);
}

}  // namespace

// Exponents between two rows take the lower one: 7 / 3 is 2, the row for 6. ExponentMax must not
// exceed 312, as the last row, index 103, covers 309 to 311.
const Exponent::ExponentName& Exponent::GetExponent(int32_t exponent) {
  if (exponent <= 0) return Exponents[0];
  if (exponent >= ExponentMax) return Infinity;
  return Exponents[static_cast<size_t>(exponent / 3)];
}

// Letter code for i, counted from 0: 25 is "z", 26 is "aa", 701 is "zz". Two-letter codes have no
// zero digit, hence the - 1 on the first letter: 26 / 26 - 1 is 0, giving "a". Values outside the
// range throw, so callers check first.
std::string Exponent::GetEasyExponent(int32_t i) {
  if (i < 0 || i > kLastLetterCode) throw platform::ArgumentOutOfRangeError("i");
  if (i <= 25) return std::string(1, static_cast<char>('a' + i));
  // Built straight into the result: two characters fit the string's own buffer, so nothing but
  // the result is allocated.
  return std::string{static_cast<char>('a' + i / 26 - 1), static_cast<char>('a' + i % 26)};
}

std::string Exponent::To_aa_Notation(double value, int32_t exponential, std::string_view format,
                                     const Culture* culture) {
  int32_t group = 0;
  if (exponential < 3) {
    // Exponents below 3, negative ones included, are folded wholly into the value, which stays in
    // group 0 without a unit.
    value *= static_cast<double>(PowerOfTenF(exponential));
  } else {
    group = exponential / 3;
    // The remainder moves into the mantissa so that the unit stands for a whole group: (1.5, 7)
    // becomes 15 in group 2, shown with M.
    if (exponential % 3 != 0) value *= std::pow(10.0, exponential % 3);
  }
  // Cutting toward zero before formatting keeps the formatter from rounding up: 999.9996 becomes
  // 999.999, not 1000.
  value = std::trunc(value * 1000) / 1000;
  const Culture& c = Resolve(culture);
  return FillNotation(platform::FormatNumber(value, "0.####", c), group, format, c);
}

std::string Exponent::To_aa_Notation(Decimal value, int32_t exponential, std::string_view format,
                                     const Culture* culture) {
  int32_t group = 0;
  if (exponential < 3) {
    value *= Decimal::FromFloat(PowerOfTenF(exponential));
  } else {
    group = exponential / 3;
    // The factor is 10 or 100, both exact in single precision, so the conversion adds no error.
    if (exponential % 3 != 0) value *= Decimal::FromFloat(PowerOfTenF(exponential % 3));
  }
  // truncate(value x 1000) / 1000 without the intermediate product, which could overflow.
  value = Decimal::Truncate(value, 3);
  const Culture& c = Resolve(culture);
  return FillNotation(value.ToString("0.####", c), group, format, c);
}

// Unlike To_aa_Notation, this leaves the rounding to three decimals to the number format and does
// not cut the text to a fixed length. For exponents above 3 the remainder is multiplied in first:
// (1.5, 4) is written as 15 with K.
std::string Exponent::GetExponentShort(float value, int32_t exponent, std::string_view format,
                                       const Culture* culture) {
  const Culture& c = Resolve(culture);
  if (exponent <= 3) return platform::FormatNumber(value, "#.###", c);
  const int32_t group = exponent / 3;
  if (exponent % 3 != 0) value *= PowerOfTenF(exponent % 3);
  const std::string text = platform::FormatNumber(value, "#.###", c);
  const std::string unit = GroupUnit(group, 4);
  return platform::Format(c, format, text, unit);
}

// Widens to 64 bits so that both integer types share one implementation.
std::string Exponent::GetExponentShort(int32_t aValue, int32_t simpleBelowXdigits) {
  return GetExponentShort(static_cast<int64_t>(aValue), simpleBelowXdigits);
}

std::string Exponent::GetExponentShort(int64_t aValue, int32_t simpleBelowXdigits) {
  static constexpr std::string_view kShortFormat = "{0,6:#.#} {1}";
  if (aValue == 0) return "0";
  const int32_t digits = GetDigitCount(aValue);
  // A negative number has a digit count of 0, so e is -1 and the branch below writes it in full
  // with group separators, whatever its size.
  const int32_t e = digits - 1;
  // Below four digits a unit would say nothing; the full text is as short.
  if (digits < simpleBelowXdigits || e < 3) {
    // The culture is fixed, so the separators do not follow the user's settings.
    return platform::FormatNumber(aValue, "#,#", *Culture::Find("en-US"));
  }
  // Single precision holds about seven significant digits, enough for the three decimals shown:
  // 1234567 gives e = 6 and 1.234567, written as 1.235 with M.
  const float mantissa = static_cast<float>(aValue) / PowerOfTenF(e);
  if (e == 3) {
    // The mantissa form writes exponents up to 3 without a unit, which would show 1234 as
    // "1.234"; thousands get their "K" here.
    const Culture& invariant = Culture::Invariant();
    const std::string text = platform::FormatNumber(mantissa, "#.###", invariant);
    return platform::Format(invariant, kShortFormat, text, "K");
  }
  return GetExponentShort(mantissa, e, kShortFormat, nullptr);
}

// Decimal digits of a positive value through its logarithm: log10(1234) is about 3.09, plus 1 and
// floored gives 4. Zero and negatives are answered first because they have no finite logarithm.
int32_t Exponent::GetDigitCount(int64_t value) {
  if (value < 0) return 0;
  if (value == 0) return 1;
  const float log = static_cast<float>(std::log10(static_cast<double>(value)));
  return static_cast<int32_t>(std::floor(log + 1.0f));
}

// Works on the decimal text, so surplus digits are dropped, not rounded, and no precision is lost.
// The point goes after the first n % 3 digits, which leaves a multiple of 3 behind it. When that
// remainder is 0, noZeroLead decides between 123.45 K and 0.12 M for 123456. floating must not be
// negative, or too few digits would remain to place the point.
std::string Exponent::GetExponent(uint64_t current, bool abbriviate, bool noZeroLead,
                                  int32_t floating) {
  std::string digits = std::to_string(current);
  const int32_t n = static_cast<int32_t>(digits.size());
  const int32_t lead = n % 3;
  int32_t point = lead;
  if (lead == 0) point = noZeroLead ? 3 : 0;
  const int32_t cut = point + floating;
  // Numbers too short to supply the requested decimals are returned whole and without a unit: 999
  // with two decimals would need five digits.
  if (cut > n) return digits;
  // The unit is that of the digits after the point: 123456 is 123.45 x 10^3.
  const ExponentName& unit = GetExponent(n - point);
  // Cutting comes before inserting, since cut counts digits only, not the point or a leading "0.".
  digits.resize(static_cast<size_t>(cut));
  if (point == 0) {
    digits.insert(0, "0.");
  } else {
    digits.insert(static_cast<size_t>(point), 1, '.');
  }
  digits += ' ';
  digits += abbriviate ? unit.abbr : unit.name;
  return digits;
}

// Two decimals and no leading zero: 1234567 gives 1.23 M, while 12 stays 12.
std::string ExponentExtentions::ToStringShortName(uint64_t current) {
  return Exponent::GetExponent(current, true, true, 2);
}

// The same digits with the full unit name: 1234567 gives 1.23 Million.
std::string ExponentExtentions::ToStringLongName(uint64_t current) {
  return Exponent::GetExponent(current, false, true, 2);
}

std::string ExponentExtentions::ToStringAllDigits(uint64_t current) {
  return std::to_string(current);
}

}  // namespace velmora
