#pragma once
// ReplayRecorder: writes a run to a replay file (replay_file.h) as it goes: the header at
// construction, each input event as the program reports it (Record), the real delta of each
// frame that did not last the header's frameSeconds, a state hash (state_hash.h) at the end of
// the first frame of each second of game time (and after kMaxFramesBetweenChecks frames without
// one), and the end line (Finish).
//
// Add it to the runtime after the systems that turn input into events (the touch system, the
// user interface) and before the bots and scripts that inject input; a ReplayPlayer goes at the
// same place, so both hash the same moment of a frame. Main thread only.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/replay/replay_file.h"
#include "engine/system.h"

namespace velmora::engine {

class ReplayRecorder final : public System {
 public:
  /// Opens `path` (replaced) and writes `header`'s header line; check ok() after.
  ReplayRecorder(Runtime& runtime, const std::filesystem::path& path, const ReplayRecord& header);

  bool ok() const { return static_cast<bool>(out_); }

  /// One input event, at the runtime's present point: inside a frame or after the last one.
  void Record(std::string kind, int index = 0, float x = 0, float y = 0);

  /// Writes the end line: the frames run, the hash of the state after the last one, and the
  /// run's results as the program states them. False when the file could not be written.
  [[nodiscard]] bool Finish(const std::vector<std::string>& results);

  void BeginFrame(Runtime& runtime) override;
  void EndFrame(Runtime& runtime) override;

 private:
  void Write(const std::string& line);
  Runtime& runtime_;
  std::ofstream out_;
  double frameSeconds_;
  std::uint64_t ended_ = 0;  // the last frame whose EndFrame this recorder saw
  std::uint64_t lastHash_;
  double nextCheck_ = 0;  // game seconds
  std::uint64_t lastCheck_ = 0;  // the frame of the last check written
};

}  // namespace velmora::engine
