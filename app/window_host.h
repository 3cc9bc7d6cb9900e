#pragma once
// The runs that need a window system: a window, or a screenshot rendered offscreen. They live in
// spinslice-window; spinslice itself carries no windowing or audio stack (a headless run starts
// without loading SDL, GL or the sound libraries) and hands such runs to the program beside it.

#include <string>

#include "app/command_line.h"

namespace velmora::engine {
class PresentationLinks;
class Runtime;
}  // namespace velmora::engine

namespace velmora::app {

/// Whether this program can open a window and render (spinslice-window) or must hand those runs
/// on (spinslice).
bool HasWindowHost();

/// Replaces this process with spinslice-window from the same folder, with the same arguments.
/// Returns only when that fails: exit code 2, the reason on stderr.
int LaunchWindowHost(char** argv);

/// Runs `runtime` (constructed with real clocks) in a window. A non-empty `notice` is shown to the
/// player in the window's title for the whole run. Exit code as engine::RunWindow.
int RunWindowed(engine::Runtime& runtime, const CommandLine& options, const std::string& notice);

/// Runs `frames` frames (negative: until the game quits), then writes the final one to
/// `options.screenshot`, with `links` to the packages. Exit code as engine::RunScreenshot.
int RunScreenshot(engine::Runtime& runtime, const CommandLine& options, long frames,
                  engine::PresentationLinks& links);

}  // namespace velmora::app
