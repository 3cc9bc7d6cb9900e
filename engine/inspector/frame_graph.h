#pragma once
// The last few seconds of the runtime's per-system frame times (Runtime::frameTimes), for the
// inspector's graph. Filled only while the inspector is open.

#include <array>
#include <cstddef>

#include "engine/runtime.h"

namespace velmora::engine {

class FrameGraph {
 public:
  static constexpr std::size_t kFrames = 180;

  void Push(const FrameTimes& times);
  std::size_t size() const { return size_; }
  /// Sample `i`, oldest first.
  const FrameTimes& at(std::size_t i) const;
  /// Milliseconds of one group over the samples, oldest first (for ImGui::PlotLines).
  void Series(double FrameTimes::*group, std::array<float, kFrames>& out) const;
  /// The mean of one group over the samples, in milliseconds.
  double MeanMs(double FrameTimes::*group) const;

 private:
  std::array<FrameTimes, kFrames> samples_{};
  std::size_t next_ = 0, size_ = 0;
};

}  // namespace velmora::engine
