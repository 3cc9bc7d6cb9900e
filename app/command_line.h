#pragma once
// The spinslice command line:
//   spinslice [--headless] [--frames N] [--data-dir DIR] [--seed S] [--content DIR] [--real-time]
//             [--level N] [--autoplay [--stop-at start|cut|victory] [--levels N]] [--screenshot FILE]
//             [--tap FRAME:X:Y]... [--escape FRAME]... [--watch] [--inspect OBJECT] [--record FILE]
//             [--screen WxH] [--verbose] [--help]
//   spinslice --replay FILE [--ignore-content] [--headless] [--data-dir DIR] [--content DIR]
//   spinslice --headless --difficulty-report [--seeds N] [--screen WxH] [--content DIR]
//   spinslice --headless --monkey N [--monkey-seconds S] [--seed S] [--data-dir DIR]

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors/result.h"

namespace velmora::app {

struct CommandLine {
  bool headless = false;
  bool help = false;
  /// Log lines (a developer's trace) on stderr too; without it, warnings and errors only.
  bool verbose = false;
  long frames = -1;  ///< -1: until the game quits
  std::optional<std::uint64_t> seed;
  std::filesystem::path dataDir;     ///< empty: the platform's data directory
  std::filesystem::path contentDir;  ///< empty: the source tree's content/
  bool realTime = false;             ///< headless with real clocks instead of 1/60 s per frame
  bool fixedTime = false;            ///< in a window too, clocks advance 1/60 s per frame
  std::optional<int> level;          ///< for the game (read by later stages)
  bool autoplay = false;
  /// Content files saved during the run reload in it (engine/watch/content_watch.h).
  bool watch = false;
  /// In a window or screenshot: the inspector open from the start on the object of this name.
  std::string inspect;
  /// With --autoplay: end the run at a moment of the first level played ("start", "cut",
  /// "victory"), so a screenshot shows it. Empty: play every level.
  std::string stopAt;
  /// With --autoplay: end the run once this many levels were won; 0: every level.
  int levels = 0;
  std::filesystem::path screenshot;
  /// The logical screen the UI lays out for and touches land on (pixels), in a headless or a
  /// screenshot run, and a window's first size. None: the default portrait phone, 540 x 960.
  struct ScreenSize {
    int width = 540, height = 960;
  };
  std::optional<ScreenSize> screen;
  /// Runs per level of the monkey (app/monkey.h); 0: no monkey.
  int monkey = 0;
  /// Game seconds of each monkey run.
  double monkeySeconds = 30;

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
  /// Plays every level with the bot and a handicapped bot and prints the difficulty table
  /// (difficulty_report.h) instead of running the game.
  bool difficultyReport = false;
  /// With --difficulty-report: attempts per level and bot.
  int seeds = 20;
  /// With --replay: play even when the content differs from the recording's (to find where a
  /// content change makes the run diverge).
  bool ignoreContent = false;
};

/// Parses the arguments (without the program's name); an unknown option or a bad value is a
/// failure with the line that says so.
[[nodiscard]] platform::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

/// A screen size as --screen takes it ("540x960", each side 200 to 4096), or the error line.
[[nodiscard]] platform::Result<CommandLine::ScreenSize> ParseScreenSize(const std::string& text);

/// A level number as --level takes it (a whole number >= 0 that fits an int); empty otherwise.
[[nodiscard]] std::optional<int> ParseLevel(const std::string& text);

/// The usage text for --help.
std::string Usage();

}  // namespace velmora::app
