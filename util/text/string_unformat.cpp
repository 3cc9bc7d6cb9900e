#include "util/text/string_unformat.h"

namespace velmora {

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
  // it can say "no match"; the automaton says so in one pass, which leaves the backtracking
  // search (and its step limit) to inputs that do match.
  if (pattern.AnyMatch(input) == false) return values;
  const Regex::Groups match = pattern.Find(input);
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
