/*
 * Keeps the newest frames in a ring: once it is full, Push overwrites the oldest sample.
 */
#include "engine/inspector/frame_graph.h"

namespace velmora::engine {

void FrameGraph::Push(const FrameTimes& times) {
  samples_[next_] = times;
  next_ = (next_ + 1) % kFrames;
  if (size_ < kFrames) ++size_;
}

const FrameTimes& FrameGraph::at(std::size_t i) const {
  // Adding kFrames first keeps the unsigned sum from wrapping: when full with next_ at 5, sample 0
  // is (5 + 180 - 180) % 180 = 5.
  return samples_[(next_ + kFrames - size_ + i) % kFrames];
}

void FrameGraph::Series(double FrameTimes::*group, std::array<float, kFrames>& out) const {
  out.fill(0.0f);
  for (std::size_t i = 0; i < size_; ++i) out[i] = static_cast<float>(at(i).*group * 1000.0);
}

double FrameGraph::MeanMs(double FrameTimes::*group) const {
  if (size_ == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < size_; ++i) sum += at(i).*group;
  return sum * 1000.0 / static_cast<double>(size_);
}

}  // namespace velmora::engine
