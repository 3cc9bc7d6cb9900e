#pragma once
// Code-point level helpers for UTF-8 text, shared by the string helpers.
//
// Text in Velmora is UTF-8. Some conversions count positions in UTF-16 code units (the unit the
// save format and the editor use), so a code point outside the Basic Multilingual Plane counts as
// two positions. Bytes that do not form valid UTF-8 are kept as they are: each invalid byte is
// one "code point" with kInvalidByte set, one position long, and is never changed by a case
// mapping.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::detail {

struct CodePoint {
  char32_t value = 0;    // the scalar value; for an invalid byte, that byte
  std::size_t size = 0;  // bytes taken in the UTF-8 text (1..4)
  bool invalid = false;  // true when the byte did not start a valid UTF-8 sequence
};

/// Decodes the code point that starts at `offset` (offset < text.size()).
CodePoint DecodeAt(std::string_view text, std::size_t offset);

/// Appends `cp` to `out`: its UTF-8 form, or the raw byte for an invalid one.
void Append(std::string& out, const CodePoint& cp);
void AppendScalar(std::string& out, char32_t value);

/// Number of UTF-16 code units the code point takes (2 outside the BMP, else 1).
inline int Utf16Units(const CodePoint& cp) {
  return !cp.invalid && cp.value > 0xFFFF ? 2 : 1;
}

/// Simple (one-to-one) case mappings of the invariant culture. Invalid bytes map to themselves.
char32_t ToUpper(const CodePoint& cp);
char32_t ToLower(const CodePoint& cp);
/// Title-case form: the upper case, except for digraphs such as "ǆ", whose title form is "ǅ".
char32_t ToTitle(const CodePoint& cp);

/// The mapping a UTF-16 unit-wise operation gives: code points outside the BMP are surrogate pairs
/// there, which no case mapping changes.
char32_t ToUpperUnit(const CodePoint& cp);
char32_t ToLowerUnit(const CodePoint& cp);

bool IsLetter(const CodePoint& cp);
/// Unicode White_Space (tab, line breaks, blank, no-break and other spaces).
bool IsWhiteSpace(const CodePoint& cp);
/// Characters that end a word for title casing: white space, controls, punctuation and symbols,
/// except the apostrophe, which stays inside a word ("don't").
bool IsWordSeparator(const CodePoint& cp);

/// Whole-text mappings (every code point, including those outside the BMP).
std::string ToUpperText(std::string_view text);
std::string ToLowerText(std::string_view text);

}  // namespace velmora::detail
