#pragma once
// Letter-case conversions of UTF-8 text.
//
// Case mappings are the invariant culture's simple one-to-one mappings (no "ß" -> "SS"). Where a
// conversion works character by character (alternating, first character, sentence starts), a
// character is one UTF-16 code unit: a code point outside the Basic Multilingual Plane counts as
// two characters and is not case-mapped, as a unit-wise conversion of its surrogate pair would
// leave it. Invalid UTF-8 bytes pass through unchanged. All functions are stateless and safe to
// call from any thread.

#include <string>
#include <string_view>

#include "util/text/string_cases.h"

namespace velmora {

class StringCaseUtility {
 public:
  /// The conversion of `stringCase`; a value outside the enumeration returns `s` unchanged.
  static std::string ConvertCase(std::string_view s, StringCases stringCase);

  /// Upper-cases the first character and leaves the rest; a text of fewer than two characters is
  /// upper-cased whole.
  static std::string FirstCharToUpper(std::string_view s);

  /// Lower-cases the text, then upper-cases the first letter after each of . : ! ? ; and line
  /// breaks. Blanks (code 32) between sentences are kept one for one; other white space at the
  /// start of a sentence is dropped. A sentence piece made only of such white space (the line feed
  /// after a carriage return) is kept as it is.
  static std::string ToSentenceCase(std::string_view text);

  /// Character i (UTF-16 units from 0) is upper case when (i & 1) == flip, else lower case:
  /// "hello" gives "HeLlO" with flip false and "hElLo" with flip true.
  static std::string ToAlternateCase(std::string_view s, bool flip);

  /// Title case of the name ("player name" -> "Player Name").
  static std::string NicifyVariableName(std::string_view name);

 private:
  // Lower-cases, then upper-cases every word character that starts a word (\b\w): digits and "_"
  // are word characters, an apostrophe ends a word ("don't stop" -> "Don'T Stop").
  static std::string ToCapitalizeCase(std::string_view s);
  // Lower-cases, then upper-cases the first letter of each word; apostrophes and digits stay
  // inside a word ("don't stop" -> "Don't Stop").
  static std::string ToTitleCase(std::string_view s);
};

}  // namespace velmora
