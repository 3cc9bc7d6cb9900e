#pragma once
// The runs that need a window system: a window, a screenshot rendered offscreen, or the browser's
// page. A game's headless program carries no windowing or audio stack (a headless run starts
// without loading SDL, GL or the sound libraries) and hands such runs to NAME-window beside it,
// which is the same main with the window host linked in. Which of the two a program is, is
// chosen by the library it links: runner/window (the host, also the page's) or runner/launch
// (the hand-over). Main thread.

#include <string>

#include "runner/command_line.h"

namespace velmora::engine {
class PresentationLinks;
class Runtime;
}  // namespace velmora::engine

namespace velmora::runner {

struct Game;

class IWindowHost {
 public:
  virtual ~IWindowHost() = default;
  /// Whether this program opens windows and renders (NAME-window) or hands those runs on.
  virtual bool present() const = 0;
  /// Replaces this process with NAME-window from the same folder, with the same arguments.
  /// Returns only when that fails: exit code 2, the reason on stderr.
  virtual int Launch(const Game& game, char** argv) = 0;
  /// Runs `runtime` (constructed with real clocks) in a window. A non-empty `notice` is shown to
  /// the player for the whole run. Exit code as engine::RunWindow.
  virtual int RunWindowed(const Game& game, engine::Runtime& runtime, const CommandLine& options,
                          const std::string& notice) = 0;
  /// Runs `frames` frames (negative: until the game quits), then writes the final one to
  /// `options.screenshot`, with `links` to the packages. Exit code as engine::RunScreenshot.
  virtual int RunScreenshot(const Game& game, engine::Runtime& runtime, const CommandLine& options,
                            long frames, engine::PresentationLinks& links) = 0;
};

/// The host this program links (runner/window or runner/launch define it).
IWindowHost& ThisProgramsWindowHost();

}  // namespace velmora::runner
