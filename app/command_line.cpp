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

std::string Usage() {
  return "usage: spinslice [--headless] [--frames N] [--data-dir DIR] [--seed S] [--content DIR]\n"
         "                 [--real-time] [--level N] [--autoplay [--stop-at start|cut|victory]]\n"
         "                 [--screenshot FILE] [--tap FRAME:X:Y]... [--escape FRAME]... [--watch]\n"
         "                 [--inspect OBJECT]\n"
         "  --watch  a scene, template or asset file saved while the game runs reloads in it\n"
         "           (an error keeps the last good content and shows its line on screen)\n"
         "  --inspect OBJECT  open the inspector on that object (a window or a screenshot)\n"
         "  in a window: F1 or ` the debug console, F2 the inspector (click an object to pick it)\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine cl;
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
    } else if (a == "--real-time") {
      cl.realTime = true;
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
      int level = 0;
      if (!value(v)) return std::nullopt;
      if (!Number(v, level) || level < 0) {
        error = "--level needs a whole number >= 0, got '" + v + "'";
        return std::nullopt;
      }
      cl.level = level;
    } else if (a == "--stop-at") {
      if (!value(v)) return std::nullopt;
      if (v != "start" && v != "cut" && v != "victory") {
        error = "--stop-at needs start, cut or victory, got '" + v + "'";
        return std::nullopt;
      }
      cl.stopAt = v;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      cl.dataDir = v;
    } else if (a == "--content") {
      if (!value(v)) return std::nullopt;
      cl.contentDir = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      cl.screenshot = v;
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
  return cl;
}

}  // namespace velmora::app
