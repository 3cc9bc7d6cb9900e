#include "engine/replay/replay_recorder.h"

#include <algorithm>
#include <cmath>

#include "engine/replay/state_hash.h"
#include "engine/runtime.h"
#include "engine/time.h"

namespace velmora::engine {

ReplayRecorder::ReplayRecorder(Runtime& runtime, const std::filesystem::path& path,
                               const ReplayRecord& header)
    : runtime_(runtime),
      out_(path, std::ios::trunc),
      frameSeconds_(header.frameSeconds),
      lastHash_(HashState(runtime)) {
  Write(HeaderLine(header));
}

void ReplayRecorder::Write(const std::string& line) {
  // Flushed per line: a run that crashes leaves what it did up to the crash.
  out_ << line << '\n' << std::flush;
}

void ReplayRecorder::Record(std::string kind, int index, float x, float y) {
  // A call after this recorder's EndFrame of frame N and before the next frame's clock advanced
  // comes between frames; once the frame count moved on, it is inside the new frame.
  const std::uint64_t frame = runtime_.frameCount();
  Write(InputLine({.frame = frame > ended_ ? frame : ended_,
                   .inFrame = frame > ended_,
                   .kind = std::move(kind),
                   .index = index,
                   .x = x,
                   .y = y}));
}

void ReplayRecorder::BeginFrame(Runtime& runtime) {
  const double seconds = runtime.time().frameRealSeconds;
  if (seconds != frameSeconds_) Write(DeltaLine(runtime.frameCount(), seconds));
}

void ReplayRecorder::EndFrame(Runtime& runtime) {
  ended_ = runtime.frameCount();
  lastHash_ = HashState(runtime);
  const double time = runtime.time().time;
  // Also while game time stands still: the checks are what the reader bounds the frame count
  // of a file by.
  if (time >= nextCheck_ || ended_ - lastCheck_ >= ReplayRecord::kMaxFramesBetweenChecks) {
    Write(CheckLine({ended_, time, lastHash_}));
    nextCheck_ = std::max(nextCheck_, std::floor(time) + 1);
    lastCheck_ = ended_;
  }
}

bool ReplayRecorder::Finish(const std::vector<std::string>& results) {
  Write(EndLine(runtime_.frameCount(), lastHash_, results));
  return ok();
}

}  // namespace velmora::engine
