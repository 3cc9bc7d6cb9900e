/*
 * Turns UTF-8 bytes into code points, classifies or maps them, and writes them back as UTF-8.
 * DecodeAt validates strictly and hands out CodePoint values, whose `size` tells a loop how far to
 * advance and whose `invalid` flag makes the mappings return the byte unchanged. ASCII is decided
 * by plain comparisons; for other characters the case mappings and the letter test ask the C
 * library through one locale handle, created on first use and then shared.
 */
#include "util/text/unicode_text.h"

#include <locale.h>
#include <wctype.h>

namespace velmora::detail {
namespace {

// The invariant culture's case tables come from the C library's UTF-8 locale. The handle is
// process-wide and read-only; a system without it falls back to ASCII rules.
locale_t Utf8Locale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // newlocale returns a null handle for a name it does not know, so a second spelling is tried.
    // Callers must test the result, because the *_l functions have undefined behaviour on a null
    // handle.
    if (l == static_cast<locale_t>(0))
      l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;
  }();
  return locale;
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

CodePoint DecodeAt(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const unsigned char lead = byte(0);
  // An invalid result takes one byte whatever length the lead announced, so decoding resumes at
  // the very next byte: E2 28 yields the invalid byte E2 and then "(".
  const CodePoint invalid{lead, 1, true};
  if (lead < 0x80) return {lead, 1, false};
  std::size_t size = 0;
  char32_t value = 0;
  // C0 and C1 could only start overlong forms and F5 upwards only values past U+10FFFF, so these
  // ranges leave them out.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    value = lead & 0x07;
  } else {
    return invalid;
  }
  if (offset + size > text.size()) return invalid;
  for (std::size_t i = 1; i < size; ++i) {
    if (!IsContinuation(byte(i))) return invalid;
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and then 0x20AC.
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
  if ((size == 3 && value < 0x800) || (size == 4 && value < 0x10000) || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return invalid;
  }
  return {value, size, false};
}

// The value must be a valid scalar, as nothing is checked here. A raw invalid byte has to go
// through Append instead: FF would come out here as the two bytes C3 BF.
void AppendScalar(std::string& out, char32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

void Append(std::string& out, const CodePoint& cp) {
  if (cp.invalid) {
    out.push_back(static_cast<char>(cp.value));
  } else {
    AppendScalar(out, cp.value);
  }
}

char32_t ToUpper(const CodePoint& cp) {
  if (cp.invalid) return cp.value;
  if (cp.value < 0x80) return cp.value >= 'a' && cp.value <= 'z' ? cp.value - 32 : cp.value;
  const locale_t l = Utf8Locale();
  if (l == static_cast<locale_t>(0)) return cp.value;
  const char32_t mapped = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp.value), l));
  // Keep the mapping inside valid scalar values whatever the tables say.
  return mapped <= 0x10FFFF && (mapped < 0xD800 || mapped > 0xDFFF) ? mapped : cp.value;
}

char32_t ToLower(const CodePoint& cp) {
  if (cp.invalid) return cp.value;
  if (cp.value < 0x80) return cp.value >= 'A' && cp.value <= 'Z' ? cp.value + 32 : cp.value;
  const locale_t l = Utf8Locale();
  if (l == static_cast<locale_t>(0)) return cp.value;
  const char32_t mapped = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp.value), l));
  return mapped <= 0x10FFFF && (mapped < 0xD800 || mapped > 0xDFFF) ? mapped : cp.value;
}

char32_t ToTitle(const CodePoint& cp) {
  if (cp.invalid || cp.value < 0x80) return ToUpper(cp);
  const locale_t l = Utf8Locale();
  if (l == static_cast<locale_t>(0)) return cp.value;
  // The static is sound because Utf8Locale returns the same handle on every call. The C standard
  // promises only "toupper" and "tolower", so a library may answer 0 for this name, and the upper
  // case then stands in.
  static const wctrans_t title = wctrans_l("totitle", l);
  if (title == 0) return ToUpper(cp);
  const char32_t mapped =
      static_cast<char32_t>(towctrans_l(static_cast<wint_t>(cp.value), title, l));
  return mapped <= 0x10FFFF && (mapped < 0xD800 || mapped > 0xDFFF) ? mapped : cp.value;
}

char32_t ToUpperUnit(const CodePoint& cp) {
  if (Utf16Units(cp) == 2) return cp.value;
  const char32_t mapped = ToUpper(cp);
  // A result outside the BMP would turn one unit into two, so the character is kept instead.
  return mapped <= 0xFFFF ? mapped : cp.value;
}

char32_t ToLowerUnit(const CodePoint& cp) {
  if (Utf16Units(cp) == 2) return cp.value;
  const char32_t mapped = ToLower(cp);
  return mapped <= 0xFFFF ? mapped : cp.value;
}

bool IsLetter(const CodePoint& cp) {
  if (cp.invalid) return false;
  if (cp.value < 0x80) {
    return (cp.value >= 'a' && cp.value <= 'z') || (cp.value >= 'A' && cp.value <= 'Z');
  }
  const locale_t l = Utf8Locale();
  // Without a locale no character beyond ASCII is a letter, so title casing copies a leading "é"
  // and opens the word at the next ASCII letter: "éa" becomes "éA".
  return l != static_cast<locale_t>(0) && iswalpha_l(static_cast<wint_t>(cp.value), l) != 0;
}

bool IsWhiteSpace(const CodePoint& cp) {
  if (cp.invalid) return false;
  const char32_t c = cp.value;
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool IsWordSeparator(const CodePoint& cp) {
  if (cp.invalid) return true;
  // This must come before the ASCII branch, which treats everything but letters and digits as a
  // separator. The underscore is one there, so "player_name" becomes "Player_Name" in title case.
  if (cp.value == '\'') return false;
  if (IsWhiteSpace(cp)) return true;
  if (cp.value < 0x80) {
    const char32_t c = cp.value;
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return !alnum;  // controls, punctuation and symbols
  }
  const char32_t c = cp.value;
  // Combining marks belong to the letter before them.
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
      (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
      (c >= 0xFE20 && c <= 0xFE2F)) {
    return false;
  }
  const locale_t l = Utf8Locale();
  if (l == static_cast<locale_t>(0)) return false;
  const auto w = static_cast<wint_t>(c);
  // A character that the tables class as both punctuation and letter counts as a letter and keeps
  // the word going.
  return iswcntrl_l(w, l) != 0 || (iswpunct_l(w, l) != 0 && iswalpha_l(w, l) == 0);
}

namespace {
template <typename Map>
std::string MapText(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const CodePoint cp = DecodeAt(text, i);
    if (cp.invalid) {
      Append(out, cp);
    } else {
      AppendScalar(out, map(cp));
    }
    // The step is the source size, not the number of bytes written, since a mapped character may
    // have a shorter or longer UTF-8 form. For the same reason the reserve above is only an
    // estimate.
    i += cp.size;
  }
  return out;
}
}  // namespace

std::string ToUpperText(std::string_view text) {
  return MapText(text, ToUpper);
}
std::string ToLowerText(std::string_view text) {
  return MapText(text, [](const CodePoint& cp) { return ToLower(cp); });
}

}  // namespace velmora::detail
