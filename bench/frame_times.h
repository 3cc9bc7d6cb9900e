#pragma once
// Frame times of a manual-time benchmark: every timed call is one benchmark iteration, and the
// report gives the median, the 95th percentile and the worst of them in milliseconds
// (counters p50_ms, p95_ms, max_ms).
//
//   bench::FrameTimes frames(state);
//   for (auto _ : state) frames.Time([&] { world.Step(); });
//   frames.Report();
//
// Frames measured outside the benchmark loop (a phase before it) use Sample and a prefixed report:
// `rest.Sample(step)` ... `rest.Report("rest_")` gives rest_p50_ms, rest_p95_ms, rest_max_ms.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace velmora::bench {

class FrameTimes {
 public:
  explicit FrameTimes(benchmark::State& state) : state_(state) {
    ms_.reserve(static_cast<std::size_t>(state.max_iterations));
  }

  // One benchmark iteration: times `work` and reports it as the iteration's time.
  template <class Work>
  void Time(Work&& work) {
    state_.SetIterationTime(Sample(work));
  }
  // Times `work` and keeps it for the report only; returns its seconds.
  template <class Work>
  double Sample(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ms_.push_back(seconds * 1e3);
    return seconds;
  }

  std::size_t count() const { return ms_.size(); }
  /// The last timed or sampled frame, in milliseconds (0 before the first).
  double lastMs() const { return ms_.empty() ? 0.0 : ms_.back(); }
  /// Keeps a frame timed elsewhere (a subset of another FrameTimes' frames).
  void Add(double ms) { ms_.push_back(ms); }

  void Report(const std::string& prefix = "") const {
    if (ms_.empty()) return;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
      return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
    };
    state_.counters[prefix + "p50_ms"] = at(0.50);
    state_.counters[prefix + "p95_ms"] = at(0.95);
    state_.counters[prefix + "max_ms"] = sorted.back();
  }

 private:
  benchmark::State& state_;
  std::vector<double> ms_;
};

}  // namespace velmora::bench
