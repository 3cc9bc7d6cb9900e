#include "util/text/string_unformat.h"

#include <cctype>
#include <optional>

#include "devlog/dev_log.h"
#include "util/text/unicode_text.h"

namespace velmora {

namespace {

// For a format whose text between placeholders is plain (no backslash, brace or bracket left,
// so that the expression reads it literally), whether `input` splits as the expression would
// match it: the first piece at the start, each later piece after at least one character, the
// last one at the end (or before a final line feed), and no line feed inside a placeholder's
// text. Taking each piece at its earliest place leaves the most room for the rest, so one pass
// decides, where the backtracking search tries every split. Nullopt when the format is not plain
// or the input is not valid UTF-8 (which "." does not match).
std::optional<bool> PlainSplitExists(std::string_view input, std::string_view format) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '{') continue;
    std::size_t j = i + 1;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
    if (j == i + 1 || j >= format.size() || format[j] != '}') continue;
    pieces.push_back(format.substr(start, i - start));
    start = j + 1;
    i = j;
  }
  pieces.push_back(format.substr(start));
  for (const std::string_view piece : pieces) {
    if (piece.find_first_of("\\{}]") != std::string_view::npos) return std::nullopt;
  }
  for (std::size_t i = 0; i < input.size();) {
    const detail::CodePoint cp = detail::DecodeAt(input, i);
    if (cp.invalid) return std::nullopt;
    i += cp.size;
  }
  const bool finalLineFeed = !input.empty() && input.back() == '\n';
  if (pieces.size() == 1) {
    return input == pieces[0] || (finalLineFeed && input.substr(0, input.size() - 1) == pieces[0]);
  }
  const auto noLineFeed = [&](std::size_t from, std::size_t to) {
    return input.substr(from, to - from).find('\n') == std::string_view::npos;
  };
  if (input.substr(0, pieces[0].size()) != pieces[0]) return false;
  std::size_t end = pieces[0].size();
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    const std::size_t at = input.find(pieces[i], end + 1);
    if (at == std::string_view::npos || !noLineFeed(end, at)) return false;
    end = at + pieces[i].size();
  }
  const std::string_view last = pieces.back();
  for (const std::size_t stop : {input.size(), finalLineFeed ? input.size() - 1 : input.size()}) {
    if (stop < last.size() || stop - last.size() < end + 1) continue;
    const std::size_t at = stop - last.size();
    if (input.substr(at, last.size()) == last && noLineFeed(end, at)) return true;
  }
  return false;
}

}  // namespace

std::mutex StringUnformat::initLock_;
std::atomic<const Regex*> StringUnformat::escapeRegEx_{nullptr};
std::atomic<const Regex*> StringUnformat::selectorRegEx_{nullptr};

void StringUnformat::CreateExpressions() {
  std::lock_guard<std::mutex> lock(initLock_);
  if (escapeRegEx_.load(std::memory_order_acquire) != nullptr &&
      selectorRegEx_.load(std::memory_order_acquire) != nullptr) {
    return;
  }
  // Both live for the rest of the process, like the program-wide expressions they are.
  static const Regex escape("([\\[\\^\\$\\.\\|\\?\\*\\+\\(\\)])", true);
  static const Regex selector("\\{([0-9]+)\\}", true);
  selectorRegEx_.store(&selector, std::memory_order_release);
  escapeRegEx_.store(&escape, std::memory_order_release);
}

const Regex& StringUnformat::EscapeRegEx() {
  const Regex* regex = escapeRegEx_.load(std::memory_order_acquire);
  if (regex == nullptr) {
    CreateExpressions();
    regex = escapeRegEx_.load(std::memory_order_acquire);
  }
  return *regex;
}

const Regex& StringUnformat::SelectorRegEx() {
  const Regex* regex = selectorRegEx_.load(std::memory_order_acquire);
  if (regex == nullptr) {
    CreateExpressions();
    regex = selectorRegEx_.load(std::memory_order_acquire);
  }
  return *regex;
}

std::vector<std::string> StringUnformat::Unformat(std::string_view input,
                                                  std::string_view formatString) {
  const std::string escaped = EscapeRegEx().ReplaceAll(formatString, "\\$1");
  const std::string groups = SelectorRegEx().ReplaceAll(escaped, "(?<C$1>.+)");
  const Regex pattern("^" + groups + "$");

  std::vector<std::string> values;
  // Greedy groups side by side make the backtracking search try every split of the input before
  // it can say "no match"; for a plain format one pass says so, which leaves the search (and its
  // step limit) to inputs that do match and to formats that use expression syntax.
  if (PlainSplitExists(input, formatString) == false) return values;
  Regex::Groups match;
  try {
    match = pattern.Find(input);
  } catch (const RegexLimitError& error) {
    // A search that gave up has found no values; the caller asked for values, not for a verdict
    // on the format, so it gets none, and the line tells a developer why.
    std::string message = "Unformat gave up on the format '";
    message += formatString;
    message += "' (";
    message += error.what();
    message += "); no values";
    DevLog::LogError(kLogCategory, message);
    return values;
  }
  if (match.empty()) return values;
  for (int n = 0;; ++n) {
    // A name used twice names several groups; the value is the one matched last.
    std::string name = "C";
    name += std::to_string(n);
    const std::vector<int> numbers = pattern.GroupNumbers(name);
    const std::pair<std::size_t, std::size_t>* value = nullptr;
    for (const int number : numbers) {
      const auto& group = match[static_cast<std::size_t>(number)];
      if (group.first != std::string_view::npos) value = &group;
    }
    if (value == nullptr) break;
    values.emplace_back(input.substr(value->first, value->second - value->first));
  }
  return values;
}

}  // namespace velmora
