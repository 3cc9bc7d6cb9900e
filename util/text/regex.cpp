// Compiles patterns with PCRE2 and runs searches, replacements and group name lookups on UTF-8
// text, with positions counted in bytes. The constructor produces the compiled code, which the
// object owns until its destructor or a move assignment frees it. Find and FindAll both go through
// FindWith, which turns PCRE2's offset vector into Groups, while ReplaceAll uses PCRE2's own
// substitution. Both routes share one match context that carries the limits, and ThrowMatchError
// turns their failures into exceptions. The width macro must come before pcre2.h, which needs it
// to choose the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "util/text/regex.h"

#include <pcre2.h>

#include <memory>

#include "util/text/unicode_text.h"

namespace velmora {
namespace {

pcre2_code* Code(void* code) {
  return static_cast<pcre2_code*>(code);
}

// Backtracking budget per match. PCRE2's own default (ten million steps) lets one adversarial
// format pin a thread for seconds; a million is far above what any real format and text need.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kHeapLimitKiB = 16 * 1024;

pcre2_match_context* MatchContext() {
  // Built once, on first use, and kept for the life of the process; later matches only read it, so
  // threads can share it.
  static pcre2_match_context* const context = [] {
    pcre2_match_context* c = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(c, kMatchLimit);
    pcre2_set_heap_limit(c, kHeapLimitKiB);
    return c;
  }();
  return context;
}

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n < 0 ? "unknown error " + std::to_string(code)
               : std::string(reinterpret_cast<char*>(buffer));
}

[[noreturn]] void ThrowMatchError(int rc) {
  // Exhausted budgets get their own exception type, so a caller can tell a pattern that is too
  // costly from other failures.
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
    throw RegexLimitError("regular expression gave up: " + ErrorText(rc));
  }
  throw std::runtime_error("regular expression failed: " + ErrorText(rc));
}

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

Regex::Regex(std::string_view pattern, bool jit) {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  // Only "\n" counts as a line break for "." and the line anchors, whatever default PCRE2 was
  // built with.
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                        PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_DUPNAMES, &error,
                        &offset, context);
  pcre2_compile_context_free(context);
  if (code_ == nullptr) {
    throw RegexPatternError("invalid pattern '" + std::string(pattern) + "' at offset " +
                            std::to_string(offset) + ": " + ErrorText(error));
  }
  // Without JIT support (or memory for it) matching falls back to the interpreter.
  if (jit) (void)pcre2_jit_compile(Code(code_), PCRE2_JIT_COMPLETE);
}

Regex::~Regex() {
  pcre2_code_free(Code(code_));
}

Regex& Regex::operator=(Regex&& other) noexcept {
  if (this != &other) {
    pcre2_code_free(Code(code_));
    code_ = std::exchange(other.code_, nullptr);
  }
  return *this;
}

namespace {

using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// One match attempt with caller-provided match data (reused across a FindAll).
Regex::Groups FindWith(pcre2_code* code, pcre2_match_data* data, std::string_view subject,
                       std::size_t start) {
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                             start, 0, data, MatchContext());
  // An empty result means no match; a real match has at least group 0, so callers can test with
  // empty().
  if (rc == PCRE2_ERROR_NOMATCH) return {};
  if (rc < 0) ThrowMatchError(rc);
  // The count comes from the pattern, not from rc, which stops at the highest group that took
  // part. For "(a)|(b)" on "a", rc is 2 but three entries are returned, the last one npos.
  const uint32_t count = pcre2_get_ovector_count(data);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  Regex::Groups groups(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) {
      groups[i] = {std::string_view::npos, std::string_view::npos};
    } else {
      groups[i] = {ovector[2 * i], ovector[2 * i + 1]};
    }
  }
  return groups;
}

}  // namespace

Regex::Groups Regex::Find(std::string_view subject, std::size_t start) const {
  MatchData data(pcre2_match_data_create_from_pattern(Code(code_), nullptr));
  return FindWith(Code(code_), data.get(), subject, start);
}

std::vector<Regex::Groups> Regex::FindAll(std::string_view subject) const {
  MatchData data(pcre2_match_data_create_from_pattern(Code(code_), nullptr));
  std::vector<Groups> all;
  std::size_t start = 0;
  // The end position itself is tried too, since an empty match can sit there: "a*" on "aa" gives
  // 0-2 and then 2-2.
  while (start <= subject.size()) {
    Groups groups = FindWith(Code(code_), data.get(), subject, start);
    if (groups.empty()) break;
    const auto [first, last] = groups[0];
    all.push_back(std::move(groups));
    if (last > first) {
      start = last;
    } else if (last >= subject.size()) {
      break;
    } else {
      // After an empty match the search moves on by one whole character; staying put would find
      // the same match forever, and a single byte could land inside a multi-byte character.
      start = last + detail::DecodeAt(subject, last).size;
    }
  }
  return all;
}

std::string Regex::ReplaceAll(std::string_view subject, std::string_view replacement) const {
  const auto run = [&](PCRE2_UCHAR* buffer, PCRE2_SIZE* length) {
    return pcre2_substitute(
        Code(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
        PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr, MatchContext(),
        reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(), buffer, length);
  };
  std::string out(subject.size() + 16, '\0');
  PCRE2_SIZE length = out.size();
  int rc = run(reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
  // With the overflow flag, PCRE2 reports the size it needs, including the terminating zero, so
  // one retry with that size is enough. On success the length excludes the zero, and the final
  // resize trims to it.
  if (rc == PCRE2_ERROR_NOMEMORY) {
    out.assign(length, '\0');
    rc = run(reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
  }
  if (rc < 0) ThrowMatchError(rc);
  out.resize(length);
  return out;
}

std::vector<int> Regex::GroupNumbers(std::string_view name) const {
  // The name table scan expects a zero-terminated name, which a string_view does not guarantee.
  const std::string key(name);
  PCRE2_SPTR first = nullptr;
  PCRE2_SPTR last = nullptr;
  const int entry_size = pcre2_substring_nametable_scan(
      Code(code_), reinterpret_cast<PCRE2_SPTR>(key.c_str()), &first, &last);
  std::vector<int> numbers;
  if (entry_size <= 0) return numbers;
  // Duplicate names are allowed, so one name may have several adjacent entries, and `last` is
  // itself a valid entry. Each begins with the group number, high byte first: bytes 1 and 2 give
  // 258.
  for (PCRE2_SPTR entry = first; entry <= last; entry += entry_size) {
    numbers.push_back((entry[0] << 8) | entry[1]);
  }
  return numbers;
}

}  // namespace velmora
