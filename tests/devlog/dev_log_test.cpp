/*
 * Follows a DevLog call through to its outputs: the text is formatted, shown to the line observer,
 * and only then filtered, so that errors, asserts and exceptions reach the platform log and the
 * severe-line hook. The tests read both ends, engine::LogCapture for the platform log and
 * DevLogCapture for the hook. Hook and observer are static state of DevLog, so a test must clear
 * what it installs before its locals go away. The tag is kept for the whole process as well, which
 * is why expected tags are computed from the application identifier instead of being written out.
 */
#include "devlog/dev_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "platform/format/culture.h"
#include "tests/core/dev_log_capture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tag of this process, as the platform log should show it.
std::string ExpectedTag() {
  // Matches DevLog::Tag() only while the identifier is still the one from which the process tag
  // was first computed.
  return DevLog::ComputeTag(engine::Application::identifier());
}

// The tag is what follows the last dot. Without a dot the whole identifier counts, a hyphen does
// not split, and a trailing dot leaves an empty tag.
TEST(DevLogTest, ComputeTagTakesTheLastSegmentInUpperCase) {
  struct Case {
    const char* identifier;
    const char* tag;
  } const cases[] = {
      {"com.velmora.game", "GAME"},
      {"com.velmora.spinslice", "SPINSLICE"},
      {"nodots", "NODOTS"},
      {"Mixed.Case-1", "CASE-1"},
      {"trailing.", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DevLog::ComputeTag(c.identifier), c.tag) << c.identifier;
}

TEST(DevLogTest, OnlySevereLinesReachThePlatformLogInTheTaggedForm) {
  engine::LogCapture platform;
  testing::DevLogCapture hook;

  DevLog::Log("Core", "Shutdown");
  DevLog::LogWarning("Core", "careful");
  // A filter that merely held back Log and Warning would let this value through, so the case pins
  // the severe types as an explicit set.
  DevLog::Log(static_cast<LogType>(7), "Core", "beyond the known severities");
  EXPECT_THAT(platform.lines(), IsEmpty());
  EXPECT_THAT(hook.lines, IsEmpty());

  DevLog::LogError("Core", "Core already exists!");
  // An empty category keeps its brackets, so the line still has both bracketed parts: "[TAG][]: no
  // category".
  DevLog::Log(LogType::Assert, "", "no category");
  DevLog::Log(LogType::Exception, "Save", "as a line");

  const std::string tag = ExpectedTag();
  const auto lines = platform.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].type, LogType::Error);
  EXPECT_EQ(lines[0].message, "[" + tag + "][Core]: Core already exists!");
  EXPECT_EQ(lines[1].type, LogType::Assert);
  EXPECT_EQ(lines[1].message, "[" + tag + "][]: no category");
  EXPECT_EQ(lines[2].type, LogType::Exception);
  EXPECT_EQ(lines[2].message, "[" + tag + "][Save]: as a line");

  ASSERT_EQ(hook.lines.size(), 3u);
  // The hook receives the bracketed tag and the message as two values, while the platform log gets
  // them joined by ": ".
  EXPECT_EQ(hook.lines[0].tag, "[" + tag + "][Core]");
  EXPECT_EQ(hook.lines[0].message, "Core already exists!");
  EXPECT_EQ(hook.lines[1].type, LogType::Assert);
}

TEST(DevLogTest, FormatsPlaceholdersAndTurnsFormatFaultsIntoText) {
  // N2 takes its separators from the current culture; fixing the invariant one makes 1234.5 come
  // out as "1,234.50" on any machine.
  platform::ScopedCulture culture(platform::Culture::Invariant());
  engine::LogCapture quiet;
  testing::DevLogCapture hook;
  DevLog::LogError("Core", "Service of type {0} could not be found!", "AnalyticsService");
  // Index 1 lies outside a list of one argument. The whole format text is then kept as written,
  // with the reason appended, and not half filled in as "1 and".
  DevLog::LogError("Core", "{0} and {1}", 1);
  DevLog::LogError("Core", "{0:N2} left", 1234.5);
  EXPECT_THAT(hook.Messages(),
              ElementsAre("Service of type AnalyticsService could not be found!",
                          "{0} and {1} (FORMAT EXCEPTION: Index (zero based) must be greater than "
                          "or equal to zero and less than the size of the argument list.)",
                          "1,234.50 left"));
}

TEST(DevLogTest, FormatSafelyCoversEveryNoneCase) {
  const platform::FormatArg one[] = {platform::FormatArg(1)};
  struct Case {
    // An empty optional plays the part of a null argument. The format is checked before the
    // arguments, so the row lacking both names 'format', and with no format text to repeat the
    // result starts at the parenthesis.
    std::optional<std::string_view> format;
    std::optional<platform::FormatArgs> args;
    std::string expected;
  } const cases[] = {
      {"x{0}y", platform::FormatArgs(one), "x1y"},
      {"{oops}", platform::FormatArgs(one),
       "{oops} (FORMAT EXCEPTION: Input string was not in a correct format.)"},
      {"unbalanced }", platform::FormatArgs(one),
       "unbalanced } (FORMAT EXCEPTION: Input string was not in a correct format.)"},
      {"{0}", std::nullopt,
       "{0} (ARGUMENT NULL EXCEPTION: Value cannot be null. (Parameter 'args'))"},
      {std::nullopt, platform::FormatArgs(one),
       "(ARGUMENT NULL EXCEPTION: Value cannot be null. (Parameter 'format'))"},
      {std::nullopt, std::nullopt,
       "(ARGUMENT NULL EXCEPTION: Value cannot be null. (Parameter 'format'))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DevLog::FormatSafely(c.format, c.args), c.expected);
  }

  // The nullable form of the log call goes the same way.
  engine::LogCapture quiet;
  testing::DevLogCapture hook;
  DevLog::LogError("Core", std::nullopt, platform::FormatArgs(one));
  EXPECT_THAT(hook.Messages(),
              ElementsAre("(ARGUMENT NULL EXCEPTION: Value cannot be null. (Parameter 'format'))"));
}

// Counts how often it is formatted; optionally fails with an error that is not a format error.
struct Probe {
  // Mutable because ToString is const. The test reads the count from its own object, so formatting
  // has to run on that object and not on a copy.
  mutable int formatted = 0;
  bool fail = false;
  std::string ToString(std::string_view, const platform::Culture&) const {
    ++formatted;
    if (fail) throw std::length_error("too long");
    return "probe";
  }
};

// Formatting comes before the severity filter, so a line that is dropped still pays for its
// arguments and can still throw. Only format and null faults become text; other exceptions reach
// the caller.
TEST(DevLogTest, DiscardedLinesAreStillFormattedAndForeignErrorsPropagate) {
  Probe probe;
  DevLog::Log("Core", "{0}", probe);
  DevLog::Log(LogType::Warning, "Core", "{0}", probe);
  EXPECT_EQ(probe.formatted, 2);

  Probe failing{.fail = true};
  EXPECT_THROW(DevLog::Log("Core", "{0}", failing), std::length_error);
  EXPECT_THROW(DevLog::LogError("Core", "{0}", failing), std::length_error);
}

// The two outputs differ here: the platform log gets the exception without the tag and category
// prefix, while the hook gets the usual tag and a message made of the type name and what().
TEST(DevLogTest, LogExceptionUsesThePlatformExceptionCallAndTheHook) {
  engine::LogCapture platform;
  testing::DevLogCapture hook;
  DevLog::LogException("Core", std::runtime_error("save failed"));

  const auto lines = platform.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].type, LogType::Exception);
  EXPECT_THAT(lines[0].message, ::testing::HasSubstr("save failed"));
  EXPECT_THAT(lines[0].message, ::testing::Not(::testing::HasSubstr("][Core]")));

  ASSERT_EQ(hook.lines.size(), 1u);
  EXPECT_EQ(hook.lines[0].type, LogType::Exception);
  EXPECT_EQ(hook.lines[0].tag, "[" + ExpectedTag() + "][Core]");
  EXPECT_EQ(hook.lines[0].message, "std::runtime_error: save failed");
}

TEST(DevLogTest, LineObserverSeesEveryLineWithItsBareCategoryBeforeTheFilter) {
  struct Seen {
    LogType type;
    std::string category;
    std::string message;
    bool reachedPlatform;  // whether the platform log had the line when the observer saw it
  };
  engine::LogCapture platform;
  std::vector<Seen> seen;
  // The lambda refers to the locals platform and seen, so it must be removed before they are
  // destroyed. Clearing it ahead of the ASSERT below also means an early return cannot leave it
  // installed.
  DevLog::SetLineObserver([&](LogType type, std::string_view category, std::string_view message) {
    seen.push_back({type, std::string(category), std::string(message), !platform.lines().empty()});
  });
  DevLog::Log("Core", "Shutdown");
  DevLog::LogWarning("Save", "Could not load data");
  DevLog::Log("Core", "OnApplicationPause ({0})", true);
  DevLog::LogError("SaveManager", "broken");
  DevLog::LogException("Serialization", std::runtime_error("bad bytes"));
  DevLog::SetLineObserver({});
  // Comes after the observer is gone, so it is missing from seen but still counts as the third
  // platform line, after "broken" and "bad bytes".
  DevLog::LogError("Core", "not observed");

  ASSERT_EQ(seen.size(), 5u);
  const struct {
    LogType type;
    const char* category;
    const char* message;
  } expected[] = {
      {LogType::Log, "Core", "Shutdown"},
      {LogType::Warning, "Save", "Could not load data"},
      {LogType::Log, "Core", "OnApplicationPause (True)"},
      {LogType::Error, "SaveManager", "broken"},
      {LogType::Exception, "Serialization", "std::runtime_error: bad bytes"},
  };
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].type, expected[i].type) << i;
    EXPECT_EQ(seen[i].category, expected[i].category) << i;
    EXPECT_EQ(seen[i].message, expected[i].message) << i;
  }
  // Entry 3 is the first severe line. Had the platform log been written first, it would already
  // hold "broken" at this point and the flag would be true.
  EXPECT_FALSE(seen[3].reachedPlatform) << "observed before the platform log writes it";
  EXPECT_EQ(platform.lines().size(), 3u) << "the observer does not change what is written";
}

TEST(DevLogTest, TagIsComputedOnceForTheProcess) {
  const std::string first = DevLog::Tag();
  EXPECT_EQ(first, ExpectedTag());
  const std::string identifier = engine::Application::identifier();
  // Computed afresh, this identifier would give "OTHER"; the unchanged tag shows that the first
  // result is kept.
  engine::Application::SetIdentity("org.example.other", engine::Application::version(),
                                   engine::Application::productName());
  EXPECT_EQ(DevLog::Tag(), first);
  // Without putting the identifier back, ExpectedTag() would return "OTHER" in any later test
  // while DevLog went on using the kept tag.
  engine::Application::SetIdentity(identifier, engine::Application::version(),
                                   engine::Application::productName());
}

}  // namespace
}  // namespace velmora
