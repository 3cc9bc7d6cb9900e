/*
 * Defines the game's own command-line options on top of the runner's, refuses combinations that
 * cannot run together, and turns the bot's share of them into AutoplayOptions. AddSpinsliceOptions
 * comes first: it registers handlers that check each value alone and store it in a
 * SpinsliceOptions. CheckSpinsliceOptions needs the values already parsed, since it compares them
 * with the runner's CommandLine and asks the parser what was given. SpinsliceOptions::autoplay
 * relies on the words that the --stop-at handler lets through. Errors travel back as a Result
 * whose text names the option at fault.
 */
#include "app/command_line.h"

namespace velmora::app {

// The literals join into one string, so each line needs its own \n. The defaults shown for --seeds
// (20) and --monkey-seconds (30) are typed by hand and have to follow the initial values in
// SpinsliceOptions.
std::string Usage() {
  return "usage: spinslice [--headless] [--frames N] [--data-dir DIR] [--seed S] [--content DIR]\n"
         "                 [--real-time | --fixed-time] [--level N] [--autoplay [--stop-at start|cut|victory]\n"
         "                 [--levels N]] [--screenshot FILE] [--tap FRAME:X:Y]... [--escape FRAME]...\n"
         "                 [--watch] [--inspect OBJECT] [--record FILE] [--screen WxH]\n"
         "                 [--collector URL] [--verbose]\n"
         "       spinslice --replay FILE [--ignore-content] [--headless] [--data-dir DIR]\n"
         "                 [--content DIR]\n"
         "       spinslice --headless --difficulty-report [--seeds N] [--screen WxH] [--content DIR]\n"
         "  --watch  a scene, template or asset file saved while the game runs reloads in it\n"
         "           (an error keeps the last good content and shows its line on screen)\n"
         "  --inspect OBJECT  open the inspector on that object (a window or a screenshot)\n"
         "  in a window: F1 or ` the debug console, F2 the inspector (click an object to pick it)\n"
         "  --levels N       with --autoplay: end the run once N levels were won\n"
         "  --collector URL  analytics go to the collector at URL (velmora-collector; the\n"
         "                   development configuration, with analytics-events.jsonl as well)\n"
         "  --verbose        Log lines on stderr too (otherwise warnings and errors only)\n"
         "  --screen WxH     the screen the game lays out for, in pixels (default 540x960)\n"
         "  --record FILE    write the seed, a hash of the content, the settings, every input\n"
         "                   event with its frame, each frame's delta and a state hash per second\n"
         "                   of game time to FILE (JSON lines)\n"
         "  --replay FILE    play FILE's input back (same seed, level, clock deltas) and check\n"
         "                   the level results and the final state; exit 1 naming the first\n"
         "                   frame whose state differs; refuses a recording of other content\n"
         "  --ignore-content with --replay: play a recording of other content anyway\n"
         "  --difficulty-report  play every level N times (--seeds, 20) with the bot and with a\n"
         "                   handicapped bot; print win rate, median time, throws and hearts lost\n"
         "                   per level, in the chapters' order, and whether difficulty rises\n"
         "       spinslice --headless --monkey N [--monkey-seconds S] [--seed S] [--data-dir DIR]\n"
         "  --monkey N       play every level N times with random human-like input and report\n"
         "                   every softlock (exit 1 on any); --monkey-seconds: game seconds\n"
         "                   of each run (30)\n";
}

AutoplayOptions SpinsliceOptions::autoplay() const {
  using StopAt = AutoplayOptions::StopAt;
  // Only the stop and the level count are set below; the time limit of 240 s, the zero handicap
  // and the noise seed keep the defaults of AutoplayOptions.
  AutoplayOptions bot;
  // An empty stopAt, the default, falls through to None and the bot plays on. Any other unknown
  // word would do the same silently, so a new stop has to be added here as well as in the
  // --stop-at handler.
  bot.stopAt = stopAt == "start"     ? StopAt::Start
               : stopAt == "cut"     ? StopAt::Cut
               : stopAt == "victory" ? StopAt::Victory
                                     : StopAt::None;
  bot.levels = levels;
  return bot;
}

// The handlers hold `options` by reference and write to it during parsing, so it has to outlive
// that step.
void AddSpinsliceOptions(platform::ArgumentParser& parser, SpinsliceOptions& options) {
  using platform::Fail;
  using platform::ReadNumber;
  using platform::Result;
  // The minimum of 1 for --levels and --monkey keeps 0 free to mean "not given", which the checks
  // after parsing depend on.
  parser.Flag("--difficulty-report", options.difficultyReport)
      .Number("--levels", options.levels, {.min = 1})
      .Number("--seeds", options.seeds, {.min = 1, .max = 1000})
      .Number("--monkey", options.monkey, {.min = 1})
      .Each("--monkey-seconds",
            [&options](const std::string& v) -> Result<void> {
              // aboveMin makes the lower bound exclusive: 0.5 is accepted, 0 is refused.
              Result<double> seconds = ReadNumber<double>(v, {.min = 0, .aboveMin = true});
              if (!seconds)
                return Fail("--monkey-seconds needs a number of seconds > 0, got '" + v + "'");
              options.monkeySeconds = seconds.value();
              return {};
            })
      .Each("--collector",
            [&options](const std::string& v) -> Result<void> {
              // Only the scheme is tested, and in lower case; the rest of the address is stored as
              // typed.
              if (!v.starts_with("http://") && !v.starts_with("https://"))
                return Fail("--collector needs an http:// or https:// address, got '" + v + "'");
              options.collector = v;
              return {};
            })
      .Each("--stop-at", [&options](const std::string& v) -> Result<void> {
        // Refusing other words here means a typing mistake ends in an error instead of a run that
        // never stops early.
        if (v != "start" && v != "cut" && v != "victory")
          return Fail("--stop-at needs start, cut or victory, got '" + v + "'");
        options.stopAt = v;
        return {};
      });
}

platform::Result<void> CheckSpinsliceOptions(const runner::CommandLine& cl,
                                             const SpinsliceOptions& options,
                                             const platform::ArgumentParser& parser) {
  using platform::Fail;
  // The chain names the first clash only: with both --autoplay and --seed given, the message
  // speaks of --autoplay.
  if (options.difficultyReport) {
    // The report plays its own runs, each from a fresh start and a seed of its own.
    const char* clash = cl.autoplay              ? "--autoplay"
                        : !cl.replay.empty()     ? "--replay"
                        : !cl.record.empty()     ? "--record"
                        : !cl.screenshot.empty() ? "--screenshot"
                        : !cl.script.empty()     ? "--tap/--escape"
                        : cl.level               ? "--level"
                        : cl.seed                ? "--seed"
                        : cl.watch               ? "--watch"
                                                 : nullptr;
    if (clash) return Fail(std::string(clash) + " cannot be given with --difficulty-report");
  } else if (parser.Given("--seeds")) {
    // The parser is asked because options.seeds holds 20 even when the option was left out, so its
    // value cannot tell.
    return Fail("--seeds goes with --difficulty-report");
  }
  // Any count above 0 means --monkey was given. Its clash with --difficulty-report is caught here,
  // as the chain above does not look at it.
  if (options.monkey > 0 &&
      (cl.autoplay || !cl.replay.empty() || !cl.headless || options.difficultyReport))
    return Fail("--monkey plays headless, on its own (without --autoplay, --replay or --difficulty-report)");
  // A non-empty stopAt or a level count above 0 can only come from the command line, so the values
  // themselves show what was given: --replay FILE with --levels 3 is refused naming --levels.
  if (!cl.replay.empty()) {
    // The bot's options shape a run as much as the runner's: the recording says what ran.
    const char* clash = !options.stopAt.empty() ? "--stop-at"
                        : options.levels > 0    ? "--levels"
                                                : nullptr;
    if (clash)
      return Fail(std::string(clash) + " cannot be given with --replay (the recording says what ran)");
  }
  return {};
}

}  // namespace velmora::app
