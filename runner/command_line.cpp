/*
 * Turns the runner's arguments into one CommandLine, or into an error text that names the option
 * at fault. Options are bound to the fields first, the caller may add its own to the same parser,
 * and a single parse then fills them all. Rules about combinations run after that, because they
 * need every option's final state: the caller's rules come first, then those for replaying. A
 * request for help skips both sets of rules.
 */
#include "runner/command_line.h"

#include "platform/args/argument_parser.h"

namespace velmora::runner {

// Negative and unreadable text both give nullopt, and the reason is dropped. Level 0 is a valid
// result, so test the optional and not the number in it.
std::optional<int> ParseLevel(const std::string& text) {
  platform::Result<int> level = platform::ReadNumber<int>(text, {.min = 0});
  if (!level) return std::nullopt;
  return level.value();
}

platform::Result<CommandLine::ScreenSize> ParseScreenSize(const std::string& text) {
  // A phone's screen at the least, and no more than a texture a GL context surely takes.
  platform::Result<std::pair<int, int>> size = platform::ReadSize(text, {.min = 200, .max = 4096});
  // The reader's error is placed after "needs", so it has to read as a phrase that completes that
  // sentence.
  if (!size) return platform::Fail("--screen needs " + size.error() + ", got '" + text + "'");
  return CommandLine::ScreenSize{size.value().first, size.value().second};
}

// Nothing ties this text to the parser: an option or default changed elsewhere must be changed
// here by hand.
std::string RunnerUsage() {
  return "  --headless       no window: the same frame loop, clocks 1/60 s per frame\n"
         "  --frames N       end the run after N frames\n"
         "  --data-dir DIR   where the save game (preferences.sqlite) is kept\n"
         "  --seed S         the random numbers' seed\n"
         "  --content DIR    the content folder to load\n"
         "  --real-time | --fixed-time  real clocks headless; fixed ones in a window\n"
         "  --level N        start at the scene of build index N\n"
         "  --autoplay       the game's bot plays\n"
         "  --screenshot FILE  render the last frame offscreen to a PNG\n"
         "  --tap FRAME:X:Y, --escape FRAME  a tap or the Escape key at a frame (repeatable)\n"
         "  --watch          a content file saved while the game runs reloads in it\n"
         "  --inspect OBJECT  open the inspector on that object (a window or a screenshot)\n"
         "  --record FILE, --replay FILE [--ignore-content]  record a run; play one back headless\n"
         "  --screen WxH     the screen the game lays out for, in pixels (default 540x960)\n"
         "  --verbose        Log lines on stderr too (otherwise warnings and errors only)\n";
}

platform::Result<CommandLine> ParseCommandLine(
    const std::vector<std::string>& args,
    const std::function<void(platform::ArgumentParser&)>& addOptions,
    const std::function<platform::Result<void>(const CommandLine&, const platform::ArgumentParser&)>&
        check) {
  using platform::Fail;
  using platform::ReadNumber;
  using platform::Result;
  // The handlers below capture this object by reference and fill it during Parse, so it must stay
  // alive and in place until then.
  CommandLine cl;
  platform::ArgumentParser parser;
  parser.Flag("--headless", cl.headless)
      .Flag("-v,--verbose", cl.verbose)
      .Flag("--real-time", cl.realTime)
      .Flag("--fixed-time", cl.fixedTime)
      .Flag("--watch", cl.watch)
      .Flag("--autoplay", cl.autoplay)
      .Flag("--ignore-content", cl.ignoreContent)
      .Text("--inspect", cl.inspect)
      .Number("--frames", cl.frames, {.min = 0})
      .Number("--seed", cl.seed)
      .Number("--level", cl.level, {.min = 0})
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
              // Taps and escapes share one list, appended as the handlers run and not sorted by
              // frame.
              cl.script.push_back({.frame = frame.value(), .escape = true});
              return {};
            })
      .Each("--tap", [&](const std::string& v) -> Result<void> {
        // For "12:100:250" the colons are at 2 and 6, so the parts are "12", "100" (three
        // characters from 3) and "250" (from 7).
        const std::size_t c1 = v.find(':');
        // A missing first colon carries npos over to c2, so the one test below catches no colon as
        // well as a single one.
        const std::size_t c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
        const auto bad = [&] {
          return Fail("--tap needs FRAME:X:Y (a frame number and screen pixels), got '" + v + "'");
        };
        if (c2 == std::string::npos) return bad();
        Result<long> frame = ReadNumber<long>(std::string_view(v).substr(0, c1), {.min = 0});
        // Unlike the frame, the coordinates are given no lower bound here.
        Result<float> x = ReadNumber<float>(std::string_view(v).substr(c1 + 1, c2 - c1 - 1));
        Result<float> y = ReadNumber<float>(std::string_view(v).substr(c2 + 1));
        if (!frame || !x || !y) return bad();
        cl.script.push_back({.frame = frame.value(), .x = x.value(), .y = y.value()});
        return {};
      });
  // Must come before Parse, which would otherwise not know the caller's options.
  if (addOptions) addOptions(parser);
  Result<bool> help = parser.Parse(args);
  if (!help) return Fail(help.error());
  cl.help = help.value();
  // Help counts as success even beside clashing options, so callers should look at cl.help before
  // using the other fields.
  if (cl.help) return cl;
  // The game's own clashes first: its modes (a report, a test player) say best what does not go.
  if (check) {
    if (Result<void> checked = check(cl, parser); !checked) return Fail(checked.error());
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
                        : cl.watch               ? "--watch"
                        : cl.screen              ? "--screen"
                                                 : nullptr;
    // The first match in the chain wins: --autoplay with --watch reports --autoplay alone. Frames
    // are tested with >= 0, so even --frames 0 clashes, while a negative count means the option
    // was not given.
    if (clash) {
      return Fail(std::string(clash) + " cannot be given with --replay (the recording says what ran)");
    }
  } else if (cl.ignoreContent) {
    // Reached only when the replay path is empty.
    return Fail("--ignore-content goes with --replay");
  }
  return cl;
}

}  // namespace velmora::runner
