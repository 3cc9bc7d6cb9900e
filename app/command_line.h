#pragma once
// spinslice's own options, beside the runner's (runner/command_line.h):
//   spinslice [runner options] [--autoplay [--stop-at start|cut|victory] [--levels N]]
//             [--collector URL]
//   spinslice --headless --difficulty-report [--seeds N] [--screen WxH] [--content DIR]
//   spinslice --headless --monkey N [--monkey-seconds S] [--seed S] [--data-dir DIR]

#include <string>

#include "app/autoplay.h"
#include "platform/args/argument_parser.h"
#include "platform/errors/result.h"
#include "runner/command_line.h"

namespace velmora::app {

struct SpinsliceOptions {
  /// With --autoplay: end the run at a moment of the first level played ("start", "cut",
  /// "victory"), so a screenshot shows it. Empty: play every level.
  std::string stopAt;
  /// With --autoplay: end the run once this many levels were won; 0: every level.
  int levels = 0;
  /// Plays every level with the bot and a handicapped bot and prints the difficulty table
  /// (difficulty_report.h) instead of running the game.
  bool difficultyReport = false;
  /// With --difficulty-report: attempts per level and bot.
  int seeds = 20;
  /// Runs per level of the monkey (app/monkey.h); 0: no monkey.
  int monkey = 0;
  /// Game seconds of each monkey run.
  double monkeySeconds = 30;
  /// Analytics for this run go to the collector at this address (http:// or https://), with the
  /// development configuration's JSON-lines sink beside them (analytics/development_delivery.h).
  /// Empty: the shipped configuration.
  std::string collector;

  /// The bot's options as these say (the stop and the level count).
  AutoplayOptions autoplay() const;
};

/// Adds spinslice's options to the runner's parser, to be read into `options`.
void AddSpinsliceOptions(platform::ArgumentParser& parser, SpinsliceOptions& options);

/// What does not go together among spinslice's options and the runner's; the error line.
[[nodiscard]] platform::Result<void> CheckSpinsliceOptions(const runner::CommandLine& cl,
                                                           const SpinsliceOptions& options,
                                                           const platform::ArgumentParser& parser);

/// The usage text for --help.
std::string Usage();

}  // namespace velmora::app
