#include "util/text/string_unformat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/dev_log_capture.h"

namespace velmora {
namespace {

using Values = std::vector<std::string>;

struct UnformatRow {
  std::string input;
  std::string format;
  Values expected;
};

TEST(StringUnformatTest, ExtractsPlaceholderValues) {
  const UnformatRow rows[] = {
      // Parentheses and the percent sign are matched literally.
      UnformatRow{"Score: 42 (7%)", "Score: {0} ({1}%)", {"42", "7"}},
      UnformatRow{"a.b", "{0}.{1}", {"a", "b"}},
      UnformatRow{"axb", "{0}.{1}", {}},  // the dot is literal, not "any character"
      UnformatRow{"[x] $5 ^ | ? * +", "[{0}] ${1} ^ | ? * +", {"x", "5"}},
      // Values come in placeholder-number order, whatever their order in the format.
      UnformatRow{"b then a", "{1} then {0}", {"a", "b"}},
      UnformatRow{"3 apples", "{1} apples", {}},       // no {0}
      UnformatRow{"1 2 3", "{0} {2} {3}", {"1"}},      // stops at the first missing number
      UnformatRow{"", "{0}", {}},                      // empty input
      UnformatRow{"Score: 42", "Level {0}", {}},       // no match
      UnformatRow{"Level 3 extra", "Level {0}!", {}},  // anchored at both ends
      // Greedy groups: the earlier of two adjacent placeholders takes all but one character.
      UnformatRow{"abcd", "{0}{1}", {"abc", "d"}},
      // A placeholder used twice yields its last occurrence.
      UnformatRow{"x-y", "{0}-{0}", {"y"}},
      // Format items with a format part are literal text.
      UnformatRow{"{0:N2} 5", "{0:N2} {0}", {"5"}},
      // A backslash keeps its expression meaning, but "+" after it is still escaped.
      UnformatRow{"7 items", "\\d {0}", {"items"}},
      UnformatRow{"items 42", "{0} \\d\\d", {"items"}},
      UnformatRow{"items 42", "{0} \\d+", {}},
      // A trailing backslash escapes the anchor, which then matches a literal "$".
      UnformatRow{"x$", "{0}\\", {"x"}},
      // "." in a group does not cross a line feed.
      UnformatRow{"a\nb", "{0}", {}},
      // Multi-byte characters are never split between groups.
      UnformatRow{"\xC3\xA9\xC3\xA9", "{0}{1}", {"\xC3\xA9", "\xC3\xA9"}},
      // Invalid UTF-8 in the input cannot be matched.
      UnformatRow{"a\xFF", "{0}", {}},
  };
  for (const UnformatRow& row : rows) {
    EXPECT_EQ(StringUnformat::Unformat(row.input, row.format), row.expected)
        << "input '" << row.input << "', format '" << row.format << "'";
  }
}

TEST(StringUnformatTest, InvalidPatternsRaise) {
  // The format's backslash escapes the backslash added before "[", which then opens a class.
  EXPECT_THROW((void)StringUnformat::Unformat("x", "\\[{0}"), RegexPatternError);
  EXPECT_THROW((void)StringUnformat::Unformat("x", "{0}\\k"), RegexPatternError);
  EXPECT_THROW((void)StringUnformat::Unformat("x", "{0}\xFF"), RegexPatternError);
}

// Ordinary texts that do not fit the format, up to several kilobytes, with the format's
// separators occurring all over them (the case that makes a backtracking search try every split).
TEST(StringUnformatTest, LongTextsThatDoNotMatchGiveNoValues) {
  std::string words;
  for (int i = 0; words.size() < 4000; ++i) words += "word" + std::to_string(i) + " ";
  const struct {
    std::string input;
    std::string format;
  } rows[] = {
      // Every literal of the format is there; only the end does not fit.
      {words.substr(0, 400) + "! and more", "{0} {1} {2} {3} {4}!"},
      {words + "! and more", "{0} {1} {2} {3} {4}!"},
      {words + "of x, y of z (w) and more", "{0} of {1}, {2} of {3} ({4})"},
      {words, "{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}{11}{12}{13}{14}{15}{16}{17}{18}{19}{20}{21}!"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(StringUnformat::Unformat(row.input, row.format), Values{})
        << row.format << " on " << row.input.size() << " characters";
  }
  // The same texts still give their values when they do fit.
  EXPECT_EQ(StringUnformat::Unformat(words + "!", "{0} {1} {2} {3} {4}!").size(), 5u);
}

// The one-pass rejection of plain formats must never reject what the expression matches: small
// random formats and texts over an alphabet rich in separators (blanks, line feeds, the escaped
// ".", repeated letters), against the expression itself.
TEST(StringUnformatTest, OnePassRejectionAgreesWithTheExpression) {
  std::mt19937 random(5);
  const std::string alphabet = "ab. \n";
  const auto text = [&](int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += alphabet[random() % alphabet.size()];
    return out;
  };
  int matched = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string format = text(static_cast<int>(random() % 3));
    const int placeholders = 1 + static_cast<int>(random() % 3);
    for (int n = 0; n < placeholders; ++n) {
      format += "{" + std::to_string(n) + "}" + text(static_cast<int>(random() % 3));
    }
    const std::string input = text(static_cast<int>(random() % 9));
    // The expression Unformat builds, matched directly.
    std::string pattern;
    for (const char c : format) {
      if (std::string_view("[^$.|?*+()").find(c) != std::string_view::npos) pattern += '\\';
      pattern += c;
    }
    pattern = Regex("\\{([0-9]+)\\}").ReplaceAll(pattern, "(?<C$1>.+)");
    const bool expressionMatches = !Regex("^" + pattern + "$").Find(input).empty();
    matched += expressionMatches;
    EXPECT_EQ(!StringUnformat::Unformat(input, format).empty(), expressionMatches)
        << "format '" << format << "', input '" << input << "'";
  }
  EXPECT_GT(matched, 100);
}

TEST(StringUnformatTest, CatastrophicBacktrackingGivesNoValuesAndAnErrorLineNotAHang) {
  // A back reference (the format's backslash keeps its expression meaning) is beyond the
  // automaton that rejects other texts in one pass, so the search itself runs into its limit.
  std::string format;
  for (int i = 0; i < 24; ++i) {
    format += '{';
    format += std::to_string(i);
    format += '}';
  }
  format += "\\1!";
  const std::string input = std::string(200, 'a') + "!a";
  testing::DevLogCapture log;
  EXPECT_EQ(StringUnformat::Unformat(input, format), Values{});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].type, LogType::Error);
  EXPECT_NE(log.lines[0].tag.find("[StringUnformat]"), std::string::npos) << log.lines[0].tag;
  EXPECT_NE(log.lines[0].message.find("Unformat gave up on the format '{0}{1}"), std::string::npos)
      << log.lines[0].message;
  EXPECT_NE(log.lines[0].message.find("regular expression gave up"), std::string::npos)
      << log.lines[0].message;
  // A back reference in a short format matches as an expression.
  EXPECT_EQ(StringUnformat::Unformat("ab-cdab!", "{0}-{1}\\1!"), (Values{"ab", "cd"}));
}

TEST(StringUnformatTest, SharedExpressionsAreCreatedOnceAcrossThreads) {
  std::vector<const Regex*> escape(8);
  std::vector<const Regex*> selector(8);
  std::vector<Values> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < escape.size(); ++i) {
    threads.emplace_back([&, i] {
      results[i] = StringUnformat::Unformat("7 of 9", "{0} of {1}");
      escape[i] = &StringUnformat::EscapeRegEx();
      selector[i] = &StringUnformat::SelectorRegEx();
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < escape.size(); ++i) {
    EXPECT_EQ(escape[i], escape[0]);
    EXPECT_EQ(selector[i], selector[0]);
    EXPECT_EQ(results[i], (Values{"7", "9"}));
  }
  EXPECT_NE(escape[0], selector[0]);
}

}  // namespace
}  // namespace velmora
