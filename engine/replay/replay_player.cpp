/*
 * Feeds recorded inputs into a running Runtime and compares the states it reaches with the
 * recorded ones. Two cursors, over the inputs and over the checks, only move forward, so both
 * lists must be in the order they were made. BeginFrame delivers inputs; EndFrame hashes the
 * state, delivers more and tests a check that is due. Verdict relies on the last hash EndFrame
 * took.
 */
#include "engine/replay/replay_player.h"

#include <cstdio>

#include "engine/replay/state_hash.h"
#include "engine/runtime.h"
#include "engine/time.h"

namespace velmora::engine {

ReplayPlayer::ReplayPlayer(ReplayRecord record, std::function<void(const ReplayInput&)> deliver)
    : record_(std::move(record)), deliver_(std::move(deliver)) {}

void ReplayPlayer::DeliverUntil(std::uint64_t frame, bool inFrame) {
  // Inputs are in the order they were made; a frame's between-frames inputs follow its in-frame
  // ones.
  auto due = [&](const ReplayInput& in) {
    // Given one in-frame and one between-frames input of frame 5, the call (5, true) takes the
    // first and stops at the second, which waits for (5, false) from EndFrame.
    return in.frame < frame || (in.frame == frame && (in.inFrame || !inFrame));
  };
  while (nextInput_ < record_.inputs.size() && due(record_.inputs[nextInput_]))
    deliver_(record_.inputs[nextInput_++]);
}

void ReplayPlayer::BeginFrame(Runtime& runtime) {
  if (runtime.frameCount() == 1) DeliverUntil(0, false);
  DeliverUntil(runtime.frameCount(), true);
}

void ReplayPlayer::EndFrame(Runtime& runtime) {
  const std::uint64_t frame = runtime.frameCount();
  // Hashed before the between-frames inputs go out, because the recorder also hashes before it
  // counts inputs as between frames; the other order would let them alter the state compared.
  lastHash_ = HashState(runtime);
  DeliverUntil(frame, false);
  if (divergence_ || nextCheck_ >= record_.checks.size()) return;
  const ReplayCheck& check = record_.checks[nextCheck_];
  if (check.frame != frame) return;
  ++nextCheck_;
  if (check.hash == lastHash_ && check.time == runtime.time().time) {
    lastMatch_ = frame;
    return;
  }
  // Once this is set, later frames skip the comparison, so the first difference stays the one
  // reported.
  divergence_ = Divergence{frame, lastMatch_, check.time};
  runtime.RequestQuit();
}

std::string ReplayPlayer::Verdict(const Runtime& runtime,
                                  const std::vector<std::string>& results) const {
  char line[256];
  if (divergence_) {
    std::snprintf(line, sizeof line,
                  "replay diverged: the state differs first at frame %llu (%.2f s game time); "
                  "the last check that matched was frame %llu",
                  static_cast<unsigned long long>(divergence_->frame), divergence_->time,
                  static_cast<unsigned long long>(divergence_->lastMatch));
    return line;
  }
  if (!record_.ended) return "replay: the recording has no end line (the recorded run did not finish)";
  // Frame counts come first: final hashes are comparable only when both runs stopped at the same
  // frame.
  if (runtime.frameCount() != record_.frames) {
    std::snprintf(line, sizeof line, "replay diverged: the run ended after %llu frames, the recording after %llu",
                  static_cast<unsigned long long>(runtime.frameCount()),
                  static_cast<unsigned long long>(record_.frames));
    return line;
  }
  if (lastHash_ != record_.finalHash) {
    std::snprintf(line, sizeof line,
                  "replay diverged: the final state differs (frame %llu; the last check that "
                  "matched was frame %llu)",
                  static_cast<unsigned long long>(record_.frames),
                  static_cast<unsigned long long>(lastMatch_));
    return line;
  }
  if (results != record_.results) {
    // The longer list sets the count: with two results against three recorded, the third is
    // compared as (none).
    for (std::size_t i = 0; i < std::max(results.size(), record_.results.size()); ++i) {
      const std::string got = i < results.size() ? results[i] : "(none)";
      const std::string want = i < record_.results.size() ? record_.results[i] : "(none)";
      if (got != want) return "replay diverged: result '" + got + "', recorded '" + want + "'";
    }
  }
  return {};
}

}  // namespace velmora::engine
