#pragma once
// --record FILE and --replay FILE: the program's side of the engine's replay (engine/replay).
// It names the run's settings, maps the input channels onto the same calls the devices, the bot
// and the command-line script use (touch injections, the direction keys, the Escape key), and
// keeps the level results the end of a replay is compared on.
//
// Channels in the file: "touch.down" / "touch.move" (index, x, y in screen pixels),
// "touch.up" (index), "keys.direction" (x, y), "key.escape".

#include <filesystem>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "engine/replay/replay_file.h"
#include "platform/errors/result.h"

namespace velmora::engine {
class Runtime;
}

namespace velmora::app {

class LevelResults;

/// The settings of `cl` that shape a run, as the header names them.
std::map<std::string, std::string> RecordedSettings(const CommandLine& cl, bool freshSave);

/// Starts recording `runtime`'s run to `path` (the header from the arguments). Call before the
/// bot and the script start, so that the recorder sits where a player would. False (and a
/// reason) when the file cannot be written or the content cannot be hashed.
[[nodiscard]] bool StartRecording(engine::Runtime& runtime, const std::filesystem::path& path,
                                  std::uint64_t seed, std::map<std::string, std::string> settings,
                                  std::string& error);
/// Writes the end line with the level results; false when the file could not be written.
[[nodiscard]] bool FinishRecording(engine::Runtime& runtime);

/// The level the recording started at (its "level" setting; empty when none was given), or the
/// error line when the setting is not a level number.
[[nodiscard]] platform::Result<std::optional<int>> RecordedLevel(const engine::ReplayRecord& record);

/// Starts playing `record` back into `runtime`.
void StartReplay(engine::Runtime& runtime, engine::ReplayRecord record);
/// The replay's verdict after the run: empty when it matched, else the line that says how not.
std::string ReplayVerdict(const engine::Runtime& runtime);

}  // namespace velmora::app
