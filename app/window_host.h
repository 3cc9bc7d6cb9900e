#pragma once
// The windowed run: open a window, run the frame loop with real clocks, forward focus and pause,
// shut down on close. Returns the exit code.

#include <string>

#include "app/command_line.h"

namespace velmora::engine {
class Runtime;
}

namespace velmora::app {

/// Runs `runtime` (constructed with real clocks) in a window. A non-empty `notice` is shown to the
/// player in the window's title for the whole run. The build without a window host reports that
/// and returns 2.
int RunWindowed(engine::Runtime& runtime, const CommandLine& options, const std::string& notice);

/// Whether this build can open a window.
bool HasWindowHost();

}  // namespace velmora::app
