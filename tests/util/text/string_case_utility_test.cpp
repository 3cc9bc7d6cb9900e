#include "util/text/string_case_utility.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

struct CaseRow {
  StringCases stringCase;
  std::string input;
  std::string expected;
};

TEST(StringCaseUtilityTest, ConvertCaseByStyle) {
  const CaseRow rows[] = {
      CaseRow{StringCases::lower, "HeLLo WÖRLD", "hello wörld"},
      CaseRow{StringCases::UPPER, "hello wörld σ", "HELLO WÖRLD Σ"},
      // \b\w: digits and "_" are word characters; an apostrophe ends a word.
      CaseRow{StringCases::Capitalized, "don't stop", "Don'T Stop"},
      CaseRow{StringCases::Capitalized, "HELLO 2nd_place x-ray", "Hello 2nd_place X-Ray"},
      CaseRow{StringCases::Capitalized, "élan über", "Élan Über"},
      // Title case keeps an apostrophe inside its word and lower-cases the rest of each word.
      CaseRow{StringCases::Title, "don't STOP me-now", "Don't Stop Me-Now"},
      CaseRow{StringCases::Title, "1st (über) place", "1St (Über) Place"},
      CaseRow{StringCases::aLtErNaTiNg, "hello", "HeLlO"},
      CaseRow{StringCases::InVeRsE, "hello", "hElLo"},
      CaseRow{StringCases::Sentences, "HELLO. WORLD", "Hello. World"},
      CaseRow{StringCases::FirstToUpper, "hello World", "Hello World"},
      CaseRow{static_cast<StringCases>(8), "MiXeD text", "MiXeD text"},
      CaseRow{static_cast<StringCases>(-1), "MiXeD text", "MiXeD text"},
  };
  for (const CaseRow& row : rows) {
    EXPECT_EQ(StringCaseUtility::ConvertCase(row.input, row.stringCase), row.expected)
        << "style " << static_cast<int>(row.stringCase) << ", input '" << row.input << "'";
  }
}

TEST(StringCaseUtilityTest, AlternateCaseCountsUtf16Units) {
  EXPECT_EQ(StringCaseUtility::ToAlternateCase("abc", false), "AbC");
  EXPECT_EQ(StringCaseUtility::ToAlternateCase("abc", true), "aBc");
  // A non-BMP character (U+1F600) takes two units, so the parity after it is unchanged;
  // a two-byte UTF-8 character (é) takes one.
  EXPECT_EQ(StringCaseUtility::ToAlternateCase("a\U0001F600bc", false), "A\U0001F600bC");
  EXPECT_EQ(StringCaseUtility::ToAlternateCase("éaé", false), "ÉaÉ");
  // A non-BMP letter with a case pair (Deseret) is not mapped, as with a UTF-16 surrogate pair.
  EXPECT_EQ(StringCaseUtility::ToAlternateCase("\U00010428", false), "\U00010428");
}

TEST(StringCaseUtilityTest, FirstCharToUpper) {
  EXPECT_EQ(StringCaseUtility::FirstCharToUpper(""), "");
  EXPECT_EQ(StringCaseUtility::FirstCharToUpper("a"), "A");
  EXPECT_EQ(StringCaseUtility::FirstCharToUpper("é"), "É");
  EXPECT_EQ(StringCaseUtility::FirstCharToUpper("ab CD"), "Ab CD");
  EXPECT_EQ(StringCaseUtility::FirstCharToUpper("über"), "Über");
  // One non-BMP character is two units long: its first unit is a surrogate and stays.
  EXPECT_EQ(StringCaseUtility::FirstCharToUpper("\U00010428"), "\U00010428");
}

TEST(StringCaseUtilityTest, SentenceCase) {
  const struct {
    std::string input;
    std::string expected;
  } rows[] = {
      {"hello world. this is it!", "Hello world. This is it!"},
      {"a.  b", "A.  B"},  // blanks between sentences pass one for one
      {"what? yes; no: maybe!", "What? Yes; No: Maybe!"},
      {"ends with a stop.", "Ends with a stop."},  // the empty last piece adds nothing
      {"line one\nline two", "Line one\nLine two"},
      {"one.\r\ntwo", "One.\r\nTwo"},  // the lone line feed piece is kept
      {"one.\ttwo", "One.Two"},        // other white space at a sentence start is dropped
      {"  lead", "  Lead"},
      {"   ", "   "},
      {"", ""},
      {"ÉTÉ. ÉTÉ", "Été. Été"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(StringCaseUtility::ToSentenceCase(row.input), row.expected) << row.input;
  }
}

TEST(StringCaseUtilityTest, NicifyVariableNameIsTitleCase) {
  EXPECT_EQ(StringCaseUtility::NicifyVariableName("max THROW force"), "Max Throw Force");
}

TEST(StringCaseUtilityTest, InvalidUtf8BytesPassThrough) {
  const std::string bad = "ab\xFF\xC3z";
  EXPECT_EQ(StringCaseUtility::ConvertCase(bad, StringCases::UPPER), "AB\xFF\xC3Z");
  EXPECT_EQ(StringCaseUtility::ToAlternateCase(bad, false), "Ab\xFF\xC3Z");
  EXPECT_EQ(StringCaseUtility::ConvertCase(bad, StringCases::Capitalized), "Ab\xFF\xC3Z");
  EXPECT_EQ(StringCaseUtility::ToSentenceCase("\xFF. x"), "\xFF. X");
}

}  // namespace
}  // namespace velmora
