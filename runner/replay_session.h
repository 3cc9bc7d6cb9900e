#pragma once
// --record FILE and --replay FILE: the runner's side of the engine's replay (engine/replay).
// It names the run's settings, maps the input channels onto the same calls the devices, the bot
// and the command-line script use (touch injections, the direction keys, the Escape key), and
// keeps the game's results (runner/game.h IRunResults) the end of a replay is compared on.
//
// Channels in the file: "touch.down" / "touch.move" (index, x, y in screen pixels),
// "touch.up" (index), "keys.direction" (x, y), "key.escape".

#include <filesystem>
#include <optional>
#include <string>

#include "runner/command_line.h"
#include "runner/game.h"
#include "engine/replay/replay_file.h"
#include "platform/errors/result.h"

namespace velmora::engine {
class Runtime;
}

namespace velmora::runner {

/// The settings of `cl` that shape a run, as the header names them, the game's among them.
std::map<std::string, std::string> RecordedSettings(const Game& game, const CommandLine& cl,
                                                    bool freshSave);

/// Starts recording `runtime`'s run to `path` (the header from the arguments), with the game's
/// `results` (may be null). Call before the bot and the script start, so that the recorder sits
/// where a player would. A failure when the file cannot be written or the content cannot be
/// hashed.
[[nodiscard]] platform::Result<void> StartRecording(engine::Runtime& runtime,
                                                    const std::filesystem::path& path,
                                                    std::uint64_t seed,
                                                    std::map<std::string, std::string> settings,
                                                    IRunResults* results);
/// Writes the end line with the results; false when the file could not be written.
[[nodiscard]] bool FinishRecording(engine::Runtime& runtime, const IRunResults* results);

/// The level the recording started at (its "level" setting; empty when none was given), or the
/// error line when the setting is not a level number.
[[nodiscard]] platform::Result<std::optional<int>> RecordedLevel(const engine::ReplayRecord& record);

/// Starts playing `record` back into `runtime`, following the game's `results` (may be null).
void StartReplay(engine::Runtime& runtime, engine::ReplayRecord record, IRunResults* results);
/// The replay's verdict after the run: empty when it matched, else the line that says how not.
std::string ReplayVerdict(const engine::Runtime& runtime, const IRunResults* results);

}  // namespace velmora::runner
