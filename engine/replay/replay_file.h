#pragma once
// The replay file: what a run needs to be played again, and what it must come to.
//
// JSON lines, one record per line, each with a "type":
//   {"type":"replay","version":1,"seed":S,"contentHash":"16 hex","frameSeconds":F,
//    "settings":{...}}                                      the header, always first
//   {"type":"input","frame":N,"inFrame":true,"kind":"touch.down","index":7,"x":..,"y":..}
//   {"type":"delta","frame":N,"seconds":D}                   only where D != frameSeconds
//   {"type":"check","frame":N,"time":T,"hash":"16 hex"}      one per second of game time, and
//                                                           at least every 600 frames
//   {"type":"end","frames":N,"hash":"16 hex","results":[...]} last; absent when the run died
// Text because a replay is looked at when it diverges (grep, jq, a diff of two recordings), and
// because the lines are written as the run goes, so a crashed run still leaves its input. Every
// double is written with the digits that read back to the same bits. Hashes are strings: JSON
// readers differ on 64-bit integers.
//
// The reader takes every number only of the kind and in the range the recorder writes (frames
// and seeds as whole numbers >= 0, times finite), so a damaged or hostile file is refused before
// anything plays: its frame count must be one the checks cover, which bounds a replay by the
// length of its file.
//
// An input event belongs to the frame count at the time of its call; `inFrame` tells a call made
// inside Runtime::Frame (a bot's, a script's) from one made between frames (a window's devices),
// which a player must repeat at the same point to have the same effect.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors/result.h"

namespace velmora::engine {

struct ReplayInput {
  std::uint64_t frame = 0;
  bool inFrame = false;
  std::string kind;  ///< the channel, named by the program that wires the input ("touch.down")
  int index = 0;
  float x = 0, y = 0;
  friend bool operator==(const ReplayInput&, const ReplayInput&) = default;
};

struct ReplayCheck {
  std::uint64_t frame = 0;
  double time = 0;  ///< game seconds at the end of the frame
  std::uint64_t hash = 0;
};

struct ReplayRecord {
  static constexpr int kVersion = 1;
  /// A check is written at least this often, also while game time stands still (a pause screen),
  /// so the end frame count of a file can be checked against its checks.
  static constexpr std::uint64_t kMaxFramesBetweenChecks = 600;
  /// The longest fixed frame a header may give: the most game time one frame carries.
  static constexpr double kMaxFrameSeconds = 1.0 / 3.0;
  /// The longest real frame a delta line may give. A window's frames exceed the 1/3 s of game
  /// time a frame carries (the first frame holds the boot, a scene load can take half a second),
  /// and the unscaled clocks and the offline mixer take the whole delta, so the bound is wider:
  /// a frame of a minute is a stopped program, not a game.
  static constexpr double kMaxDeltaSeconds = 60.0;
  int version = kVersion;
  std::uint64_t seed = 0;
  std::uint64_t contentHash = 0;
  double frameSeconds = 1.0 / 60.0;
  /// What else shaped the run (level, clock, script, ...), as the program names it.
  std::map<std::string, std::string> settings;
  std::vector<ReplayInput> inputs;
  /// Real seconds of the frames that did not last frameSeconds (a window's real clock).
  std::map<std::uint64_t, double> deltas;
  std::vector<ReplayCheck> checks;
  bool ended = false;  ///< the end line was read
  std::uint64_t frames = 0;
  std::uint64_t finalHash = 0;
  std::vector<std::string> results;

  /// Real seconds of frame `frame` (1-based).
  double Delta(std::uint64_t frame) const;
};

/// Hex form of a hash, 16 digits.
std::string HashText(std::uint64_t hash);

/// Reads a replay file. A file that is not one (no header, a damaged line, a newer version, a
/// number of the wrong kind or out of range, lines out of frame order, an end frame count that
/// its checks do not cover) is a failure whose text names the line.
[[nodiscard]] platform::Result<ReplayRecord> LoadReplay(const std::filesystem::path& path);

/// The lines of a record, one call per line, as ReplayRecorder writes them as the run goes.
std::string HeaderLine(const ReplayRecord& record);
std::string InputLine(const ReplayInput& input);
std::string DeltaLine(std::uint64_t frame, double seconds);
std::string CheckLine(const ReplayCheck& check);
std::string EndLine(std::uint64_t frames, std::uint64_t hash,
                    const std::vector<std::string>& results);

}  // namespace velmora::engine
