#pragma once
// The command line every game on the runner shares (runner/run.h adds a game's own options to
// it):
//   GAME [--headless] [--frames N] [--data-dir DIR] [--seed S] [--content DIR]
//        [--real-time | --fixed-time] [--level N] [--autoplay] [--screenshot FILE]
//        [--tap FRAME:X:Y]... [--escape FRAME]... [--watch] [--inspect OBJECT] [--record FILE]
//        [--screen WxH] [--verbose] [--help]
//   GAME --replay FILE [--ignore-content] [--headless] [--data-dir DIR] [--content DIR]
// Main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/args/argument_parser.h"
#include "platform/errors/result.h"

namespace velmora::runner {

struct CommandLine {
  bool headless = false;
  bool help = false;
  /// Log lines (a developer's trace) on stderr too; without it, warnings and errors only.
  bool verbose = false;
  long frames = -1;  ///< -1: until the game quits
  std::optional<std::uint64_t> seed;
  std::filesystem::path dataDir;     ///< empty: the platform's data directory
  std::filesystem::path contentDir;  ///< empty: the game's own content folder
  bool realTime = false;             ///< headless with real clocks instead of 1/60 s per frame
  bool fixedTime = false;            ///< in a window too, clocks advance 1/60 s per frame
  std::optional<int> level;          ///< the first scene the game loads (its build index)
  /// The game's bot plays (runner/game.h IAutoplay).
  bool autoplay = false;
  /// Content files saved during the run reload in it (engine/watch/content_watch.h).
  bool watch = false;
  /// In a window or screenshot: the inspector open from the start on the object of this name.
  std::string inspect;
  std::filesystem::path screenshot;
  /// The logical screen the UI lays out for and touches land on (pixels), in a headless or a
  /// screenshot run, and a window's first size. None: the default portrait phone, 540 x 960.
  struct ScreenSize {
    int width = 540, height = 960;
  };
  std::optional<ScreenSize> screen;

  /// Input given at a frame, as a player would (checks and screenshots of the game's screens).
  struct ScriptedInput {
    long frame = 0;
    bool escape = false;  ///< the Escape key; otherwise a tap at (x, y) screen pixels
    float x = 0, y = 0;
  };
  std::vector<ScriptedInput> script;

  /// Writes what the run needs to be played again (engine/replay/replay_file.h) to this file.
  std::filesystem::path record;
  /// Plays this recording back instead of taking input, and checks that it comes out the same.
  std::filesystem::path replay;
  /// With --replay: play even when the content differs from the recording's (to find where a
  /// content change makes the run diverge).
  bool ignoreContent = false;
};

/// Parses the arguments (without the program's name). `addOptions` adds a game's own options to
/// the same parser (may be empty); `check` then checks them against the runner's (may be empty).
/// Failure: the line that says what is wrong.
[[nodiscard]] platform::Result<CommandLine> ParseCommandLine(
    const std::vector<std::string>& args,
    const std::function<void(platform::ArgumentParser&)>& addOptions = {},
    const std::function<platform::Result<void>(const CommandLine&, const platform::ArgumentParser&)>&
        check = {});

/// A level number as --level takes it (a whole number >= 0 that fits an int); empty otherwise.
[[nodiscard]] std::optional<int> ParseLevel(const std::string& text);

/// A screen size as --screen takes it ("540x960", each side 200 to 4096), or the error line.
[[nodiscard]] platform::Result<CommandLine::ScreenSize> ParseScreenSize(const std::string& text);

/// The runner's part of a usage text: the options every game has, one line each.
std::string RunnerUsage();

}  // namespace velmora::runner
