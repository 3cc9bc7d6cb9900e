#pragma once
// The command line's scripted input (--tap, --escape): taps and key presses given at fixed frames,
// through the same input layer a player's fingers and keys go through, so that a check run or a
// screenshot can open the game's screens (pause, menu, settings) without a person.

#include <vector>

#include "runner/command_line.h"

namespace velmora::engine {
class Runtime;
}

namespace velmora::runner {

/// Adds the script to `runtime` (with the touch system it taps through). Nothing when empty.
void StartScriptedInput(engine::Runtime& runtime, std::vector<CommandLine::ScriptedInput> script);

}  // namespace velmora::runner
