#pragma once
// ReplayPlayer: plays a replay file's input back into a runtime and checks that the run comes to
// the same states. Each input is handed to `deliver` (the program maps its kinds onto the same
// injection calls its devices and bots use) at the point it was made: an in-frame input during
// this system's BeginFrame of its frame, one made between frames during its EndFrame of the frame
// before (inputs before the first frame at the start of the first). At the end of each frame
// that the record checked, the state hash and game time are compared; the first that differs
// stops the run (Application quit) and is the divergence.
//
// Drive the runtime with the record's frame deltas (RunHeadless with
// HeadlessOptions::frameSeconds = record.Delta) for record.frames frames. Place it as the
// recorder was placed (replay_recorder.h). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/replay/replay_file.h"
#include "engine/system.h"

namespace velmora::engine {

class ReplayPlayer final : public System {
 public:
  ReplayPlayer(ReplayRecord record, std::function<void(const ReplayInput&)> deliver);

  const ReplayRecord& record() const { return record_; }

  struct Divergence {
    std::uint64_t frame = 0;      ///< the first checked frame whose state differs
    std::uint64_t lastMatch = 0;  ///< the checked frame before it that matched (0: none)
    double time = 0;              ///< game seconds at `frame` in the record
  };
  /// The first divergence found so far.
  const std::optional<Divergence>& divergence() const { return divergence_; }

  /// After the run: empty when it matched the record (every check, the frames, the final state
  /// and `results`); otherwise the one line that says where and how it differs.
  std::string Verdict(const Runtime& runtime, const std::vector<std::string>& results) const;

  void BeginFrame(Runtime& runtime) override;
  void EndFrame(Runtime& runtime) override;

 private:
  void DeliverUntil(std::uint64_t frame, bool inFrame);
  ReplayRecord record_;
  std::function<void(const ReplayInput&)> deliver_;
  std::size_t nextInput_ = 0;
  std::size_t nextCheck_ = 0;
  std::uint64_t lastMatch_ = 0;
  std::uint64_t lastHash_ = 0;
  std::optional<Divergence> divergence_;
};

}  // namespace velmora::engine
