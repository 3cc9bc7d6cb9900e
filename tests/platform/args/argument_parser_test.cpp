// The argument parser and the checked number reader every program reads its command line with.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/args/argument_parser.h"
#include "platform/args/checked_number.h"

namespace velmora::platform {
namespace {

using Args = std::vector<std::string>;

// The text must be the number and nothing else: no spaces, plus sign, unit or hex prefix. Both
// ends of the range belong to it, so 1000 passes and 1001 does not, and a value too large for the
// type is refused instead of clamped.
TEST(ReadNumber, TakesOnlyTheWholeTextOfTheKindAndRangeAsked) {
  const struct {
    const char* text;
    bool ok;
  } ints[] = {
      {"0", true},       {"17", true},   {"1000", true},  {"1001", false}, {"-1", false},
      {"", false},       {" 5", false},  {"5 ", false},   {"+5", false},   {"5x", false},
      {"1.5", false},    {"0x10", false}, {"99999999999999999999", false},
  };
  for (const auto& c : ints) {
    Result<int> n = ReadNumber<int>(c.text, {.min = 0, .max = 1000});
    EXPECT_EQ(n.ok(), c.ok) << "'" << c.text << "'";
    if (!n) {
      // The error describes what was wanted and is the same for every refused text. The option's
      // name and the text given are added by BadNumberLine.
      EXPECT_EQ(n.error(), "a whole number from 0 to 1000");
    }
  }
  const struct {
    const char* text;
    bool ok;
  } floats[] = {
      {"0.5", true}, {"3", true},    {"1e2", true},  {"0", false},   {"-0.5", false},
      {"inf", false}, {"nan", false}, {"1e999", false}, {"3600.5", false}, {"0.5s", false},
  };
  for (const auto& c : floats) {
    // aboveMin takes the lower end out of the range, so "0" fails here although min is 0.
    // Infinity, NaN and a value that overflows a float, such as 1e999, are refused too.
    Result<float> n = ReadNumber<float>(c.text, {.min = 0, .max = 3600, .aboveMin = true});
    EXPECT_EQ(n.ok(), c.ok) << "'" << c.text << "'";
  }
  // Unsigned types refuse a minus sign instead of wrapping it round.
  EXPECT_FALSE(ReadNumber<std::uint64_t>("-1"));
  // The largest 64-bit value must come back exactly, which a detour through a signed type or a
  // double would spoil.
  EXPECT_EQ(ReadNumber<std::uint64_t>("18446744073709551615").value(),
            std::numeric_limits<std::uint64_t>::max());
}

// A bound is named only when it says something. The default int range has none to mention, while
// the default unsigned range still reads ">= 0".
TEST(ReadNumber, DescribesWhatItWantsInTheWordsOfAnErrorLine) {
  EXPECT_EQ(DescribeNumber(NumberRange<int>{}), "a whole number");
  EXPECT_EQ(DescribeNumber(NumberRange<long>{.min = 0}), "a whole number >= 0");
  EXPECT_EQ(DescribeNumber(NumberRange<std::uint64_t>{}), "a whole number >= 0");
  EXPECT_EQ(DescribeNumber(NumberRange<int>{.min = 1, .max = 1000}), "a whole number from 1 to 1000");
  EXPECT_EQ(DescribeNumber(NumberRange<float>{.min = 0, .aboveMin = true}), "a number > 0");
  EXPECT_EQ(BadNumberLine("--frames", "x", NumberRange<long>{.min = 0}),
            "--frames needs a whole number >= 0, got 'x'");
  // Both sides must lie in the range and the separator is a lowercase x. A missing side, a third
  // number or 540X960 all give the same description.
  EXPECT_EQ(ReadSize("540x960", {.min = 200, .max = 4096}).value(), std::pair(540, 960));
  for (const char* bad : {"540", "540x", "x960", "100x960", "540x960x2", "540X960", "-540x960"})
    EXPECT_EQ(ReadSize(bad, {.min = 200, .max = 4096}).error(),
              "WIDTHxHEIGHT in pixels, each 200 to 4096")
        << bad;
}

// The parser writes into the other members and the callbacks capture this, so a Fixture has to
// stay where it was built while it parses.
struct Fixture {
  bool headless = false, verbose = false;
  // Lies outside the option's own range, so an untouched target can be told from any value the
  // command line could set.
  long frames = -1;
  // An optional target stays empty when the option is absent, so no number has to be set aside to
  // mean "not given".
  std::optional<std::uint64_t> seed;
  std::string name;
  std::vector<std::string> order;
  std::vector<std::string> words;
  ArgumentParser parser;
  explicit Fixture(bool takeWords = false) {
    parser.Flag("--headless", headless)
        .Flag("-v,--verbose", verbose)
        .Number("--frames", frames, {.min = 0})
        .Number("--seed", seed)
        .Text("--name", name)
        .Each("--tap", [this](const std::string& v) -> Result<void> {
          order.push_back("tap " + v);
          return {};
        })
        .Each("--escape", [this](const std::string& v) -> Result<void> {
          // A callback may refuse its value. Its message must come out of Parse unchanged, as the
          // error table below expects.
          if (v == "bad") return Fail("--escape needs a frame, got 'bad'");
          order.push_back("escape " + v);
          return {};
        });
    // Without this call a bare word is an error, as the 'stray' case shows.
    if (takeWords) parser.Words(words);
  }
};

TEST(ArgumentParser, FillsTheTargetsOfWhatWasGiven) {
  Fixture f;
  // Parse gives false when the program should go on and true when help was asked for, so success
  // alone does not mean the program should run.
  ASSERT_FALSE(f.parser.Parse(Args{"--headless", "-v", "--frames", "30", "--seed", "7",
                                   "--name", "--not-an-option"})
                   .value());
  EXPECT_TRUE(f.headless);
  EXPECT_TRUE(f.verbose);
  EXPECT_EQ(f.frames, 30);
  EXPECT_EQ(f.seed, 7u);
  // A value is the next word, whatever it looks like, as the programs always took it.
  EXPECT_EQ(f.name, "--not-an-option");
  EXPECT_TRUE(f.parser.Given("--seed"));
  EXPECT_FALSE(f.parser.Given("--tap"));

  Fixture g;
  // The value may also be joined to the name with an equals sign. Both spellings feed the same
  // target.
  ASSERT_TRUE(g.parser.Parse(Args{"--frames=5", "--frames", "6"}).ok());
  EXPECT_EQ(g.frames, 6) << "the last one given wins";
  EXPECT_FALSE(g.headless);
  EXPECT_EQ(g.seed, std::nullopt);
}

// The scripted taps and key presses of a screenshot run are one list in the order they were
// written, across the two options.
TEST(ArgumentParser, RepeatedOptionsAreReadInTheOrderOfTheCommandLine) {
  Fixture f;
  ASSERT_TRUE(f.parser.Parse(Args{"--tap", "1", "--escape", "2", "--tap", "3", "--escape", "4"}).ok());
  EXPECT_EQ(f.order, (std::vector<std::string>{"tap 1", "escape 2", "tap 3", "escape 4"}));
}

TEST(ArgumentParser, ABadCommandLineIsOneLineThatSaysWhatIsWrong) {
  const struct {
    Args args;
    const char* error;
  } cases[] = {
      {{"--frames", "x"}, "--frames needs a whole number >= 0, got 'x'"},
      {{"--frames", "-1"}, "--frames needs a whole number >= 0, got '-1'"},
      {{"--seed", "-1"}, "--seed needs a whole number >= 0, got '-1'"},
      {{"--seed", "18446744073709551616"},
       "--seed needs a whole number >= 0, got '18446744073709551616'"},
      {{"--headless", "--frames"}, "--frames needs a value"},
      {{"--name"}, "--name needs a value"},
      {{"--fames", "3"}, "unknown option '--fames'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--escape", "bad"}, "--escape needs a frame, got 'bad'"},
  };
  for (const auto& c : cases) {
    // A new Fixture for each case, so that nothing set by an earlier line can hide an error.
    Fixture f;
    Result<bool> parsed = f.parser.Parse(c.args);
    ASSERT_FALSE(parsed.ok()) << c.error;
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(ArgumentParser, HelpIsAnsweredBeforeAnythingElseIsRead) {
  // In the last list a bad value stands before --help, yet the answer is help and not the error
  // about --frames.
  for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"--frames", "x", "--help"}}) {
    Fixture f;
    Result<bool> parsed = f.parser.Parse(args);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_TRUE(parsed.value());
  }
}

TEST(ArgumentParser, WordsKeepTheirOrderAndAnUnknownOptionAmongThemIsStillRefused) {
  Fixture f(true);
  // A flag between two words is still read as a flag and leaves no gap in the list of words.
  ASSERT_TRUE(f.parser.Parse(Args{"import", "--headless", "save.txt"}).ok());
  EXPECT_EQ(f.words, (std::vector<std::string>{"import", "save.txt"}));
  EXPECT_TRUE(f.headless);
  Fixture g(true);
  EXPECT_EQ(g.parser.Parse(Args{"decode", "--mask", "m"}).error(), "unknown option '--mask'");
  // argv as main gets it: the program's name is not a word.
  Fixture h(true);
  // The count passed below is 2, so the closing null pointer is never read as an argument.
  const char* argv[] = {"velmora-time", "pool.example", nullptr};
  ASSERT_TRUE(h.parser.Parse(2, argv).ok());
  EXPECT_EQ(h.words, (std::vector<std::string>{"pool.example"}));
}

}  // namespace
}  // namespace velmora::platform
