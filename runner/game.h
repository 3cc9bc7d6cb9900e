#pragma once
// What a game gives the runner (runner/run.h): its name and usage, its types and content, its own
// command-line options, and the hooks through which the runner's modes reach it: the bot that
// --autoplay starts, the results a recording ends with and a replay is compared on, and what the
// game does with a run before its first frame. Everything else (the command line, the data
// folder and its lock, the clocks, record and replay, the window, the browser's page, the
// screenshot) is the runner's and alike in every game. Filled once in main; main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/args/argument_parser.h"
#include "platform/errors/result.h"
#include "runner/command_line.h"

namespace velmora::engine {
class Runtime;
}
namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::runner {

/// A bot that plays the game through input alone, as a player would (--autoplay).
class IAutoplay {
 public:
  virtual ~IAutoplay() = default;
  /// Adds the bot to `runtime`, before the first frame (after the recorder, so that what it does
  /// is recorded as a player's input).
  virtual void Start(engine::Runtime& runtime) = 0;
  /// The run's exit code once it ended well so far: 0 when the bot did what it played for.
  virtual int ExitCode(const engine::Runtime& runtime) const = 0;
};

/// What a run ends with, one line per result, exact enough that a replay that differs in any
/// shows it (a level's best time to the last digit). A recording's end line keeps them.
class IRunResults {
 public:
  virtual ~IRunResults() = default;
  /// Follows `runtime`'s run from its start (a system, so that the end is known however the run
  /// ends).
  virtual void Attach(engine::Runtime& runtime) = 0;
  /// The lines as the run left them.
  virtual std::vector<std::string> Lines(const engine::Runtime& runtime) const = 0;
};

struct Game {
  /// The program's name: the prefix of its lines on stderr; its window host is NAME-window
  /// beside it.
  std::string name;
  /// The window's title.
  std::string title;
  /// What --help prints (RunnerUsage() has the runner's options for it).
  std::string usage;
  /// The content folder when --content is not given.
  std::filesystem::path contentRoot;
  /// Registers every type the game's content names.
  std::function<void(platform::TypeRegistry&)> registerTypes;
  /// Adds the game's own options to the command line's parser.
  std::function<void(platform::ArgumentParser&)> addOptions;
  /// Checks the game's options against the runner's after parsing; a failure is the error line.
  std::function<platform::Result<void>(const CommandLine&, const platform::ArgumentParser&)>
      checkOptions;
  /// A run of another kind than a game (a report): its exit code; none runs the game.
  std::function<std::optional<int>(const CommandLine&, platform::TypeRegistry&)> instead;
  /// The game's part of a run, once its runtime exists and before its first frame (the first
  /// level to load, a test player of its own, a configuration the content is changed to). A
  /// failure is the error line; the run does not start (exit 2).
  std::function<platform::Result<void>(engine::Runtime&, const CommandLine&)> start;
  /// The game's verdict on a run that ended well so far (0), or its exit code.
  std::function<int(const engine::Runtime&)> exitCode;
  /// Settings of the game's own options that shape a run, written into a recording's header
  /// beside the runner's (they may replace one of them).
  std::function<void(const CommandLine&, std::map<std::string, std::string>&)> recordedSettings;
  /// --autoplay's bot; none: --autoplay is refused. Not owned.
  IAutoplay* autoplay = nullptr;
  /// The run's results for --record and --replay; none: a run has no results. Not owned.
  IRunResults* results = nullptr;
};

}  // namespace velmora::runner
