#include "app/command_line.h"

#include <charconv>

namespace velmora::app {
namespace {
template <class T>
bool Number(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

std::optional<int> ParseLevel(const std::string& text) {
  int level = 0;
  if (!Number(text, level) || level < 0) return std::nullopt;
  return level;
}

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

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine cl;
  bool seedsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--verbose" || a == "-v") {
      cl.verbose = true;
    } else if (a == "--real-time") {
      cl.realTime = true;
    } else if (a == "--fixed-time") {
      cl.fixedTime = true;
    } else if (a == "--inspect") {
      if (!value(cl.inspect)) return std::nullopt;
    } else if (a == "--watch") {
      cl.watch = true;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      if (!Number(v, cl.frames) || cl.frames < 0) {
        error = "--frames needs a whole number >= 0, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      std::uint64_t seed = 0;
      if (!value(v)) return std::nullopt;
      if (!Number(v, seed)) {
        error = "--seed needs a whole number >= 0, got '" + v + "'";
        return std::nullopt;
      }
      cl.seed = seed;
    } else if (a == "--level") {
      if (!value(v)) return std::nullopt;
      cl.level = ParseLevel(v);
      if (!cl.level) {
        error = "--level needs a whole number >= 0, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--monkey") {
      if (!value(v)) return std::nullopt;
      if (!Number(v, cl.monkey) || cl.monkey < 1) {
        error = "--monkey needs a whole number >= 1, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--monkey-seconds") {
      if (!value(v)) return std::nullopt;
      if (!Number(v, cl.monkeySeconds) || !(cl.monkeySeconds > 0)) {
        error = "--monkey-seconds needs a number of seconds > 0, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--levels") {
      if (!value(v)) return std::nullopt;
      if (!Number(v, cl.levels) || cl.levels < 1) {
        error = "--levels needs a whole number >= 1, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--stop-at") {
      if (!value(v)) return std::nullopt;
      if (v != "start" && v != "cut" && v != "victory") {
        error = "--stop-at needs start, cut or victory, got '" + v + "'";
        return std::nullopt;
      }
      cl.stopAt = v;
    } else if (a == "--collector") {
      if (!value(v)) return std::nullopt;
      if (!v.starts_with("http://") && !v.starts_with("https://")) {
        error = "--collector needs an http:// or https:// address, got '" + v + "'";
        return std::nullopt;
      }
      cl.collector = v;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      cl.dataDir = v;
    } else if (a == "--content") {
      if (!value(v)) return std::nullopt;
      cl.contentDir = v;
    } else if (a == "--record") {
      if (!value(v)) return std::nullopt;
      cl.record = v;
    } else if (a == "--replay") {
      if (!value(v)) return std::nullopt;
      cl.replay = v;
    } else if (a == "--difficulty-report") {
      cl.difficultyReport = true;
    } else if (a == "--seeds") {
      if (!value(v)) return std::nullopt;
      if (!Number(v, cl.seeds) || cl.seeds < 1 || cl.seeds > 1000) {
        error = "--seeds needs a whole number from 1 to 1000, got '" + v + "'";
        return std::nullopt;
      }
      seedsGiven = true;
    } else if (a == "--ignore-content") {
      cl.ignoreContent = true;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      cl.screenshot = v;
    } else if (a == "--screen") {
      if (!value(v)) return std::nullopt;
      const std::size_t x = v.find('x');
      CommandLine::ScreenSize size;
      // A phone's screen at the least, and no more than a texture a GL context surely takes.
      if (x == std::string::npos || !Number(v.substr(0, x), size.width) ||
          !Number(v.substr(x + 1), size.height) || size.width < 200 || size.height < 200 ||
          size.width > 4096 || size.height > 4096) {
        error = "--screen needs WIDTHxHEIGHT in pixels, each 200 to 4096, got '" + v + "'";
        return std::nullopt;
      }
      cl.screen = size;
    } else if (a == "--escape") {
      CommandLine::ScriptedInput input{.escape = true};
      if (!value(v)) return std::nullopt;
      if (!Number(v, input.frame) || input.frame < 0) {
        error = "--escape needs a frame number >= 0, got '" + v + "'";
        return std::nullopt;
      }
      cl.script.push_back(input);
    } else if (a == "--tap") {
      CommandLine::ScriptedInput input;
      if (!value(v)) return std::nullopt;
      const std::size_t c1 = v.find(':');
      const std::size_t c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
      if (c2 == std::string::npos || !Number(v.substr(0, c1), input.frame) || input.frame < 0 ||
          !Number(v.substr(c1 + 1, c2 - c1 - 1), input.x) || !Number(v.substr(c2 + 1), input.y)) {
        error = "--tap needs FRAME:X:Y (a frame number and screen pixels), got '" + v + "'";
        return std::nullopt;
      }
      cl.script.push_back(input);
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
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
      error = std::string(clash) + " cannot be given with --difficulty-report";
      return std::nullopt;
    }
  } else if (seedsGiven) {
    error = "--seeds goes with --difficulty-report";
    return std::nullopt;
  }
  if (cl.monkey > 0 && (cl.autoplay || !cl.replay.empty() || !cl.headless || cl.difficultyReport)) {
    error = "--monkey plays headless, on its own (without --autoplay, --replay or --difficulty-report)";
    return std::nullopt;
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
      error = std::string(clash) + " cannot be given with --replay (the recording says what ran)";
      return std::nullopt;
    }
  } else if (cl.ignoreContent) {
    error = "--ignore-content goes with --replay";
    return std::nullopt;
  }
  return cl;
}

}  // namespace velmora::app
