#pragma once
// A compiled PCRE2 expression in the dialect the string helpers use: UTF-8 text, Unicode classes
// for \w, \d and \b, case-sensitive, "." not matching a line feed, "$" also before a final line
// feed. Subjects may hold invalid UTF-8; such bytes are never matched by any item.
//
// A compiled expression is immutable and may be shared between threads; every match call uses
// its own match data.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

/// The expression text is not a valid pattern (unbalanced brackets, bad escape, invalid UTF-8).
class RegexPatternError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// Matching gave up because the expression needs too many steps for this subject (nested greedy
/// groups can need exponential time); the subject was neither matched nor rejected.
class RegexLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Regex {
 public:
  /// Throws RegexPatternError with PCRE2's message and offset. `jit` also compiles it to machine
  /// code: worth it for long-lived expressions, not for one built for a single match.
  explicit Regex(std::string_view pattern, bool jit = false);
  ~Regex();
  Regex(Regex&& other) noexcept : code_(std::exchange(other.code_, nullptr)) {}
  Regex& operator=(Regex&& other) noexcept;
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  /// Byte ranges [first, second) of capture groups; an unset group is {npos, npos}.
  using Groups = std::vector<std::pair<std::size_t, std::size_t>>;

  /// The first match at or after `start`; empty when there is none. Group 0 is the whole match.
  [[nodiscard]] Groups Find(std::string_view subject, std::size_t start = 0) const;

  /// Every non-overlapping match from left to right; after an empty match the search moves on by
  /// one character.
  [[nodiscard]] std::vector<Groups> FindAll(std::string_view subject) const;

  /// Replaces every match by `replacement`, in which $1, ${1} and ${name} insert groups and $$ a
  /// dollar sign; every other character, the backslash included, stands for itself.
  [[nodiscard]] std::string ReplaceAll(std::string_view subject,
                                       std::string_view replacement) const;

  /// Group numbers that carry `name`, in pattern order (several with duplicate names).
  [[nodiscard]] std::vector<int> GroupNumbers(std::string_view name) const;

 private:
  void* code_ = nullptr;  // pcre2_code_8
};

}  // namespace velmora
