#include "app/command_line.h"

#include "platform/args/argument_parser.h"

namespace velmora::app {

std::optional<int> ParseLevel(const std::string& text) {
  platform::Result<int> level = platform::ReadNumber<int>(text, {.min = 0});
  if (!level) return std::nullopt;
  return level.value();
}

platform::Result<CommandLine::ScreenSize> ParseScreenSize(const std::string& text) {
  // A phone's screen at the least, and no more than a texture a GL context surely takes.
  platform::Result<std::pair<int, int>> size = platform::ReadSize(text, {.min = 200, .max = 4096});
  if (!size) return platform::Fail("--screen needs " + size.error() + ", got '" + text + "'");
  return CommandLine::ScreenSize{size.value().first, size.value().second};
}

std::string Usage() {
  return "usage: spinslice [--headless] [--frames N] [--data-dir DIR] [--seed S] [--content DIR]\n"
         "                 [--real-time | --fixed-time] [--level N] [--autoplay [--stop-at start|cut|victory]\n"
         "                 [--levels N]] [--screenshot FILE] [--tap FRAME:X:Y]... [--escape FRAME]...\n"
         "                 [--watch] [--inspect OBJECT] [--record FILE] [--screen WxH]\n"
         "                 [--verbose]\n"
         "       spinslice --replay FILE [--ignore-content] [--headless] [--data-dir DIR]\n"
         "                 [--content DIR]\n"
         "       spinslice --headless --difficulty-report [--seeds N] [--screen WxH] [--content DIR]\n"
         "  --watch  a scene, template or asset file saved while the game runs reloads in it\n"
         "           (an error keeps the last good content and shows its line on screen)\n"
         "  --inspect OBJECT  open the inspector on that object (a window or a screenshot)\n"
         "  in a window: F1 or ` the debug console, F2 the inspector (click an object to pick it)\n"
         "  --levels N       with --autoplay: end the run once N levels were won\n"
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

platform::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  using platform::Fail;
  using platform::ReadNumber;
  using platform::Result;
  CommandLine cl;
  std::string stopAt;
  platform::ArgumentParser parser;
  parser.Flag("--headless", cl.headless)
      .Flag("-v,--verbose", cl.verbose)
      .Flag("--real-time", cl.realTime)
      .Flag("--fixed-time", cl.fixedTime)
      .Flag("--watch", cl.watch)
      .Flag("--autoplay", cl.autoplay)
      .Flag("--difficulty-report", cl.difficultyReport)
      .Flag("--ignore-content", cl.ignoreContent)
      .Text("--inspect", cl.inspect)
      .Number("--frames", cl.frames, {.min = 0})
      .Number("--seed", cl.seed)
      .Number("--level", cl.level, {.min = 0})
      .Number("--levels", cl.levels, {.min = 1})
      .Number("--monkey", cl.monkey, {.min = 1})
      .Each("--monkey-seconds",
            [&](const std::string& v) -> Result<void> {
              Result<double> seconds = ReadNumber<double>(v, {.min = 0, .aboveMin = true});
              if (!seconds) return Fail("--monkey-seconds needs a number of seconds > 0, got '" + v + "'");
              cl.monkeySeconds = seconds.value();
              return {};
            })
      .Number("--seeds", cl.seeds, {.min = 1, .max = 1000})
      .Each("--stop-at",
            [&](const std::string& v) -> Result<void> {
              if (v != "start" && v != "cut" && v != "victory")
                return Fail("--stop-at needs start, cut or victory, got '" + v + "'");
              cl.stopAt = v;
              return {};
            })
      .Path("--data-dir", cl.dataDir)
      .Path("--content", cl.contentDir)
      .Path("--record", cl.record)
      .Path("--replay", cl.replay)
      .Path("--screenshot", cl.screenshot)
      .Each("--screen",
            [&](const std::string& v) -> Result<void> {
              Result<CommandLine::ScreenSize> size = ParseScreenSize(v);
              if (!size) return Fail(size.error());
              cl.screen = size.value();
              return {};
            })
      .Each("--escape",
            [&](const std::string& v) -> Result<void> {
              Result<long> frame = ReadNumber<long>(v, {.min = 0});
              if (!frame) return Fail("--escape needs a frame number >= 0, got '" + v + "'");
              cl.script.push_back({.frame = frame.value(), .escape = true});
              return {};
            })
      .Each("--tap", [&](const std::string& v) -> Result<void> {
        const std::size_t c1 = v.find(':');
        const std::size_t c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
        const auto bad = [&] {
          return Fail("--tap needs FRAME:X:Y (a frame number and screen pixels), got '" + v + "'");
        };
        if (c2 == std::string::npos) return bad();
        Result<long> frame = ReadNumber<long>(std::string_view(v).substr(0, c1), {.min = 0});
        Result<float> x = ReadNumber<float>(std::string_view(v).substr(c1 + 1, c2 - c1 - 1));
        Result<float> y = ReadNumber<float>(std::string_view(v).substr(c2 + 1));
        if (!frame || !x || !y) return bad();
        cl.script.push_back({.frame = frame.value(), .x = x.value(), .y = y.value()});
        return {};
      });
  Result<bool> help = parser.Parse(args);
  if (!help) return Fail(help.error());
  cl.help = help.value();
  if (cl.help) return cl;
  const bool seedsGiven = parser.Given("--seeds");
  if (cl.difficultyReport) {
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
    if (clash) {
      return Fail(std::string(clash) + " cannot be given with --difficulty-report");
    }
  } else if (seedsGiven) {
    return Fail("--seeds goes with --difficulty-report");
  }
  if (cl.monkey > 0 && (cl.autoplay || !cl.replay.empty() || !cl.headless || cl.difficultyReport)) {
    return Fail("--monkey plays headless, on its own (without --autoplay, --replay or --difficulty-report)");
  }
  if (!cl.replay.empty()) {
    // What shaped the recorded run comes from the recording; a second source would contradict it.
    const char* clash = cl.autoplay              ? "--autoplay"
                        : !cl.script.empty()     ? "--tap/--escape"
                        : cl.level               ? "--level"
                        : cl.seed                ? "--seed"
                        : cl.frames >= 0         ? "--frames"
                        : cl.realTime            ? "--real-time"
                        : !cl.record.empty()     ? "--record"
                        : !cl.screenshot.empty() ? "--screenshot"
                        : !cl.stopAt.empty()     ? "--stop-at"
                        : cl.levels > 0          ? "--levels"
                        : cl.watch               ? "--watch"
                        : cl.screen              ? "--screen"
                                                 : nullptr;
    if (clash) {
      return Fail(std::string(clash) + " cannot be given with --replay (the recording says what ran)");
    }
  } else if (cl.ignoreContent) {
    return Fail("--ignore-content goes with --replay");
  }
  return cl;
}

}  // namespace velmora::app
