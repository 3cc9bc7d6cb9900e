// Composite formatting: placeholders, alignment, escapes, argument kinds and error paths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/errors/errors.h"
#include "platform/format/format.h"

namespace velmora::platform {
namespace {

const Culture& Invariant() {
  return Culture::Invariant();
}

// A value type that formats itself, as exact decimals or time spans do.
struct Meters {
  double value;
  // Receives the placeholder's format part and the culture. Without a format part it shows one
  // decimal, so 1.25 becomes "1.3 m".
  std::string ToString(std::string_view format, const Culture& culture) const {
    return FormatNumber(value, format.empty() ? "0.0" : format, culture) + " m";
  }
};

// Formats itself through the IFormattable interface, where Meters only has a member function of
// the same shape; Format accepts both.
struct Badge : IFormattable {
  std::string ToString(std::string_view format, const Culture&) const override {
    return "badge[" + std::string(format) + "]";
  }
};

// A positive width pads on the left, a negative one on the right, and a text longer than the width
// is kept whole. {4,5:D3} first turns -7 into -007, which is four units, and then adds one space.
// A doubled brace is a literal brace, so {{{0}}} reads as a brace, a placeholder and a brace.
TEST(CompositeFormatTest, PlaceholdersAlignmentAndEscapes) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // Arguments: 0 = 3, 1 = 10, 2 = "abc", 3 = 1234.5, 4 = -7
  const Case cases[] = {
      {"{0} of {1}", "3 of 10"},
      {"{1}{0}{1}", "10310"},
      {"no items", "no items"},
      {"", ""},
      {"[{2,-6}]", "[abc   ]"},
      {"[{2,6}]", "[   abc]"},
      {"[{2,2}]", "[abc]"},
      {"[{3,10:N2}]", "[  1,234.50]"},
      {"[{3,-10:F1}]", "[1234.5    ]"},
      {"[{4,5:D3}]", "[ -007]"},
      {"{{{0}}}", "{3}"},
      {"{{0}}", "{0}"},
      {"}}{{", "}{"},
      {"{0 }", "3"},
      {"[{2 , -5 }]", "[abc  ]"},
      {"{3:#,##0.00;(#,##0.00)}", "1,234.50"},
      {"{4:#,##0.00;(#,##0.00)}", "(7.00)"},
      // Texts ignore the format part; the alignment still applies.
      {"[{2,6:#.#}]", "[   abc]"},
      {"{0:x}{0:X4}", "30003"},
  };
  for (const Case& c : cases) {
    // Every row gets the same five arguments, which also shows that arguments a format does not
    // use are no error.
    EXPECT_EQ(Format(Invariant(), c.format, 3, 10, "abc", 1234.5, -7), c.expected) << c.format;
  }
}

TEST(CompositeFormatTest, Utf16MeasuresCountSurrogatePairsTwice) {
  // "é" is two bytes and one unit, "€" three bytes and one unit, "😀" four bytes and two units.
  struct Case {
    std::string_view text;
    std::size_t length;
    // An upper limit: the prefix does not end inside a surrogate pair, so it may come out shorter
    // than this, and a budget beyond the length gives the whole text.
    std::size_t units;  // the prefix budget
    std::string_view prefix;
  };
  const Case cases[] = {
      {"", 0, 3, ""},
      {"abc", 3, 0, ""},
      {"abc", 3, 2, "ab"},
      {"abc", 3, 9, "abc"},
      {"a\u00e9b", 3, 2, "a\u00e9"},
      {"\u20ac1", 2, 1, "\u20ac"},
      {"1\U0001F600", 3, 2, "1"},  // the pair does not fit in the one unit left
      {"1\U0001F600", 3, 3, "1\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16Length(c.text), c.length) << c.text;
    EXPECT_EQ(Utf16Prefix(c.text, c.units), c.prefix) << c.text << " within " << c.units;
  }
  // Alignment pads by the same measure.
  EXPECT_EQ(Format(Invariant(), "[{0,4}]", "\U0001F600"), "[  \U0001F600]");
}

TEST(CompositeFormatTest, ArgumentKinds) {
  const std::string text = "text";
  const std::string* no_text = nullptr;
  const std::optional<int> absent;
  const std::optional<int> present = 5;
  // Null arguments turn into empty text and raise no error: nullptr here, a null string pointer
  // and an absent optional below.
  EXPECT_EQ(Format(Invariant(), "{0}|{1}|{2}|{3}", true, false, nullptr, 'x'), "True|False||x");
  EXPECT_EQ(Format(Invariant(), "{0}|{1}|{2}", text, std::string_view("view"), no_text),
            "text|view|");
  EXPECT_EQ(Format(Invariant(), "{0}|{1}", absent, present), "|5");
  // The cast keeps the argument's type as const char*, so this covers a null C string and not the
  // plain nullptr above.
  EXPECT_EQ(Format(Invariant(), "{0}|{1}", static_cast<const char*>(nullptr), "c"), "|c");
  // The float keeps its own shortest digits; widened to double it would show 0.10000000149011612.
  // The uint8_t counts as a number, unlike the char 'x' above.
  EXPECT_EQ(Format(Invariant(), "{0}|{1}|{2}", 0.1f, 2.5, std::uint8_t{200}), "0.1|2.5|200");
  // The same argument is formatted anew for each placeholder: with its default, with F2, and with
  // the default padded from five units to eight.
  EXPECT_EQ(Format(Invariant(), "{0} {0:F2} {0,8}", Meters{1.25}), "1.3 m 1.25 m    1.3 m");
  EXPECT_EQ(Format(Invariant(), "{0:abc}", Badge{}), "badge[abc]");
  // Alignment counts UTF-16 code units, not bytes.
  EXPECT_EQ(Format(Invariant(), "[{0,3}]", "\u20AC"), "[  \u20AC]");
  // The emoji takes two of the three units, which leaves one space.
  EXPECT_EQ(Format(Invariant(), "[{0,-3}]", "\U0001F600"), "[\U0001F600 ]");
}

TEST(CompositeFormatTest, ExplicitArgumentListAndCulture) {
  const double value = 1234.5678;
  // FormatArg hides the argument's type, so a double and an int fit into one array.
  const FormatArg args[] = {value, 42};
  // This call names its culture, while the Format calls below name none and follow the one
  // ScopedCulture has set.
  EXPECT_EQ(FormatComposite(*Culture::Find("de-DE"), "{0:N2} / {1}", FormatArgs(args)),
            "1.234,57 / 42");
  {
    ScopedCulture culture("fr-FR");
    EXPECT_EQ(Format("{0:N2}", value), "1\u202F234,57");
  }
  {
    ScopedCulture culture("en-US");
    EXPECT_EQ(Format("{0:N2}", value), "1,234.57");
  }
}

TEST(CompositeFormatTest, TimeFormatterPatterns) {
  // The duration patterns of the framework: {0} days, {2} total hours, {3} minutes, {5} seconds.
  auto format = [](const char* pattern, int days, double total_hours, int minutes, int seconds) {
    // Slots 1 and 4 are filled with constants so that the positions used by the patterns stay
    // right.
    return Format(Culture::Invariant(), pattern, days, 0, total_hours, minutes, 0.0, seconds);
  };
  EXPECT_EQ(format("{0:0} days", 2, 53.0, 0, 0), "2 days");
  EXPECT_EQ(format("{0:0} days", -3, -72.0, 0, 0), "-3 days");
  // The total is rounded and not cut off: 5.5 goes up to 6, while 1.25 goes down to 1.
  EXPECT_EQ(format("{2:0} hours", 0, 5.5, 30, 0), "6 hours");
  EXPECT_EQ(format("{2:0} hours", 0, 1.25, 15, 0), "1 hours");
  EXPECT_EQ(format("{3:0}:{5:00}", 0, 0.2, 12, 5), "12:05");
  // The two digits asked for by 00 do not include the sign, so -30 is neither padded nor cut.
  EXPECT_EQ(format("{3:0}:{5:00}", 0, 0.0, 0, -30), "0:-30");
}

TEST(CompositeFormatTest, MalformedFormatsAreFormatErrors) {
  // Two arguments are passed each time, so it is the syntax that fails. An index or width of
  // 1000000 also counts as malformed and gets this message, not the one for an index beyond the
  // arguments.
  const char* const bad[] = {"{",     "}",     "a}b",   "{0",    "{0,",       "{0,}",
                             "{0:N2", "{a}",   "{ 0}",  "{-1}",  "{0,a}",     "{0:{}",
                             "{0,-}", "x{0}}", "{0}{1", "{0 0}", "{1000000}", "{0,1000000}"};
  for (const char* format : bad) {
    try {
      (void)Format(Invariant(), format, 1, 2);
      // Reached only if nothing was thrown; it records the failure and lets the loop go on to the
      // next format.
      ADD_FAILURE() << "no error for " << format;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Input string was not in a correct format.") << format;
    }
  }
}

TEST(CompositeFormatTest, IndexBeyondTheArgumentsIsAFormatError) {
  // With one argument only index 0 exists. "{0}{2}" fails as a whole even though its first
  // placeholder is valid.
  for (const char* format : {"{1}", "{0}{2}", "{5,3:N2}"}) {
    try {
      (void)Format(Invariant(), format, 1);
      ADD_FAILURE() << "no error for " << format;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(),
                   "Index (zero based) must be greater than or equal to zero and less than the "
                   "size of the argument list.")
          << format;
    }
  }
  EXPECT_THROW((void)Format(Invariant(), "{0}"), FormatError);
}

TEST(CompositeFormatTest, NoneFormatOrArgumentsAreArgumentNoneErrors) {
  const FormatArg args[] = {1};
  struct Case {
    std::optional<std::string_view> format;
    std::optional<FormatArgs> args;
    const char* param;
  };
  // When both are missing the error names the format, so the format has to be checked before the
  // arguments.
  const Case cases[] = {
      {std::nullopt, FormatArgs(args), "format"},
      {"{0}", std::nullopt, "args"},
      {std::nullopt, std::nullopt, "format"},
  };
  for (const Case& c : cases) {
    try {
      (void)FormatComposite(Invariant(), c.format, c.args);
      ADD_FAILURE() << "no error";
    } catch (const ArgumentNoneError& error) {
      EXPECT_EQ(error.ParamName(), c.param);
      EXPECT_EQ(std::string(error.what()),
                std::string("Value cannot be null. (Parameter '") + c.param + "')");
    }
  }
  // An empty list is not none.
  EXPECT_EQ(FormatComposite(Invariant(), "plain", FormatArgs()), "plain");
}

TEST(CompositeFormatTest, ErrorsFromAnArgumentsOwnFormatPropagate) {
  // D does not take a fractional value, so the number formatter raises the error and Format lets
  // it through.
  EXPECT_THROW((void)Format(Invariant(), "{0:D}", 1.5), FormatError);
}

}  // namespace
}  // namespace velmora::platform
