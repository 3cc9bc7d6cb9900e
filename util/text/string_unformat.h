#pragma once
// The inverse of composite formatting: recovers the values of the numbered placeholders {0},
// {1}, ... from a text that a format string produced.
//
// The format becomes a regular expression (see regex.h for the dialect): the characters
// [ ^ $ . | ? * + ( ) are escaped, each {N} becomes the greedy named group (?<CN>.+), and the
// whole is anchored, so the entire input must match. The characters \ ] { } are not escaped: a
// backslash in the format keeps its expression meaning ("\d" matches a digit). Placeholders with
// alignment or format parts ({0:N2}) stay literal text.
//
// Unformat may run on any thread. The two shared expressions are created once, on first use,
// under initLock_; the expression built from a format is new on every call.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/text/regex.h"

namespace velmora {

class StringUnformat {
 public:
  /// The values of {0}, {1}, ... in number order, up to the first number that the format lacks or
  /// that took no part in the match. Empty when the input does not match, the format has no {0},
  /// or the input is empty. A placeholder used twice yields its last occurrence; of two adjacent
  /// placeholders the earlier takes as much as it can.
  /// Throws RegexPatternError when the format is no valid expression (for instance "\[" opens
  /// a bracket that never closes, or the format is not valid UTF-8). A match that needs more
  /// backtracking than a text of this kind can justify gives the empty list too, with an error
  /// line in category kLogCategory.
  [[nodiscard]] static std::vector<std::string> Unformat(std::string_view input,
                                                         std::string_view formatString);

  static constexpr std::string_view kLogCategory = "StringUnformat";

  /// "([\[\^\$\.\|\?\*\+\(\)])", replaced by "\$1".
  static const Regex& EscapeRegEx();
  /// "\{([0-9]+)\}", replaced by "(?<C$1>.+)".
  static const Regex& SelectorRegEx();

 private:
  static void CreateExpressions();

  static std::mutex initLock_;
  static std::atomic<const Regex*> escapeRegEx_;
  static std::atomic<const Regex*> selectorRegEx_;
};

}  // namespace velmora
