/*
 * Rewrites UTF-8 text in a chosen letter case, with ConvertCase picking the routine for a style.
 * Sentence, capitalized and title case first lower the whole text, then raise selected characters
 * of that lowered copy; alternating case and FirstCharToUpper work on the input directly. Results
 * go to a new string, and the only shared state is two expressions, each built on first use.
 */
#include "util/text/string_case_utility.h"

#include "util/text/regex.h"
#include "util/text/unicode_text.h"

namespace velmora {
namespace {

using detail::CodePoint;
using detail::DecodeAt;

const Regex& WordStartRegex() {
  static const Regex regex("\\b\\w", true);
  return regex;
}

const Regex& SentenceSplitRegex() {
  // The lookbehind consumes nothing, so each match is an empty cut just after a delimiter, and the
  // delimiter stays with the sentence it ends.
  static const Regex regex("(?<=[.:\\n\\r!?;])", true);
  return regex;
}

// Upper-cases the first character of a sentence piece, as described for ToSentenceCase.
void AppendSentence(std::string& out, std::string_view piece) {
  while (!piece.empty() && piece.front() == ' ') {
    out.push_back(' ');
    piece.remove_prefix(1);
  }
  if (piece.empty()) return;
  std::string_view rest = piece;
  // White space is skipped in `rest` only, so `piece` still holds it for the case where nothing
  // else follows. Two blanks, a tab and "hi" give two blanks and "Hi".
  while (!rest.empty()) {
    const CodePoint cp = DecodeAt(rest, 0);
    if (!detail::IsWhiteSpace(cp)) break;
    rest.remove_prefix(cp.size);
  }
  if (rest.empty()) {
    // Only white space other than blanks (say the line feed after a carriage return): there is
    // no letter to raise, and dropping it would lose line breaks.
    out.append(piece);
    return;
  }
  const CodePoint first = DecodeAt(rest, 0);
  if (first.invalid) {
    detail::Append(out, first);
  } else {
    detail::AppendScalar(out, detail::ToUpperUnit(first));
  }
  out.append(rest.substr(first.size));
}

}  // namespace

std::string StringCaseUtility::ConvertCase(std::string_view s, StringCases stringCase) {
  switch (stringCase) {
    case StringCases::lower:
      return detail::ToLowerText(s);
    case StringCases::UPPER:
      return detail::ToUpperText(s);
    case StringCases::Capitalized:
      return ToCapitalizeCase(s);
    case StringCases::Title:
      return ToTitleCase(s);
    case StringCases::aLtErNaTiNg:
      return ToAlternateCase(s, false);
    case StringCases::InVeRsE:
      return ToAlternateCase(s, true);
    case StringCases::Sentences:
      return ToSentenceCase(s);
    case StringCases::FirstToUpper:
      return FirstCharToUpper(s);
  }
  return std::string(s);
}

std::string StringCaseUtility::FirstCharToUpper(std::string_view s) {
  if (s.empty()) return {};
  const CodePoint first = DecodeAt(s, 0);
  // A lone code point outside the BMP is two units, so it fails this test and keeps its case
  // below, whereas ToUpperText could map it.
  const bool shorter_than_two = first.size == s.size() && detail::Utf16Units(first) == 1;
  if (shorter_than_two) return detail::ToUpperText(s);
  std::string out;
  out.reserve(s.size());
  if (first.invalid) {
    detail::Append(out, first);
  } else {
    detail::AppendScalar(out, detail::ToUpperUnit(first));
  }
  out.append(s.substr(first.size));
  return out;
}

std::string StringCaseUtility::ToSentenceCase(std::string_view text) {
  const std::string lowered = detail::ToLowerText(text);
  // The cuts are byte offsets into the lowered copy, whose length can differ from that of `text`,
  // so pieces must be sliced from `view`.
  const std::string_view view = lowered;
  std::string out;
  out.reserve(lowered.size());
  std::size_t piece_start = 0;
  // "hi!? yes" is cut at 3 and 4 into "hi!", "?" and " yes", which gives "Hi!? Yes". When the text
  // ends with a delimiter, an empty last piece adds nothing.
  for (const Regex::Groups& cut : SentenceSplitRegex().FindAll(view)) {
    const std::size_t at = cut[0].first;
    AppendSentence(out, view.substr(piece_start, at - piece_start));
    piece_start = at;
  }
  AppendSentence(out, view.substr(piece_start));
  return out;
}

std::string StringCaseUtility::ToAlternateCase(std::string_view s, bool flip) {
  std::string out;
  out.reserve(s.size());
  std::size_t unit = 0;
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint cp = DecodeAt(s, i);
    if (cp.invalid) {
      detail::Append(out, cp);
    } else {
      const bool upper = (unit & 1) == (flip ? 1u : 0u);
      detail::AppendScalar(out, upper ? detail::ToUpperUnit(cp) : detail::ToLowerUnit(cp));
    }
    // Counting units keeps the parity right: in "a", one character outside the BMP, then "b", the
    // b is unit 3 and so lower case with `flip` false.
    unit += detail::Utf16Units(cp);
    i += cp.size;
  }
  return out;
}

std::string StringCaseUtility::NicifyVariableName(std::string_view name) {
  return ToTitleCase(name);
}

std::string StringCaseUtility::ToCapitalizeCase(std::string_view s) {
  const std::string lowered = detail::ToLowerText(s);
  std::string out;
  out.reserve(lowered.size());
  std::size_t copied = 0;
  for (const Regex::Groups& match : WordStartRegex().FindAll(lowered)) {
    const auto [first, last] = match[0];
    out.append(lowered, copied, first - copied);
    // \w matches one character; like a UTF-16 char, one outside the BMP keeps its case.
    detail::AppendScalar(out, detail::ToUpperUnit(DecodeAt(lowered, first)));
    copied = last;
  }
  out.append(lowered, copied);
  return out;
}

std::string StringCaseUtility::ToTitleCase(std::string_view s) {
  const std::string lowered = detail::ToLowerText(s);
  const std::string_view view = lowered;
  std::string out;
  out.reserve(lowered.size());
  // "o'neil 3rd" gives "O'neil 3Rd": the apostrophe keeps a word open, while a digit outside a
  // word does not open one, so the r is raised.
  bool in_word = false;
  for (std::size_t i = 0; i < view.size();) {
    const CodePoint cp = DecodeAt(view, i);
    if (in_word) {
      in_word = !detail::IsWordSeparator(cp);
      detail::Append(out, cp);
    } else if (detail::IsLetter(cp)) {
      // A word begins at a letter; whatever follows up to a separator is the rest of the word.
      detail::AppendScalar(out, detail::ToTitle(cp));
      in_word = true;
    } else {
      detail::Append(out, cp);
    }
    i += cp.size;
  }
  return out;
}

}  // namespace velmora
