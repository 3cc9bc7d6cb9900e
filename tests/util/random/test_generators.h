#pragma once
// Generators for the random helpers' tests: a scripted one that replays given draws and records
// the ranges asked for, the engine's seeded one for distributions, and a chi-square check.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "engine/random.h"

namespace velmora::testing_random {

// Replays `draws` in order; each draw must lie in the range asked for.
class ScriptedRandom {
 public:
  explicit ScriptedRandom(std::vector<std::int32_t> draws) : draws_(draws.begin(), draws.end()) {}

  std::int32_t Next(std::int32_t max) { return Next(0, max); }
  std::int32_t Next(std::int32_t min, std::int32_t max) {
    asked.emplace_back(min, max);
    if (draws_.empty()) {
      ADD_FAILURE() << "unexpected draw in [" << min << ", " << max << ")";
      return min;
    }
    const std::int32_t value = draws_.front();
    draws_.pop_front();
    EXPECT_TRUE(min == max ? value == min : (value >= min && value < max))
        << value << " outside [" << min << ", " << max << ")";
    return value;
  }
  bool Exhausted() const { return draws_.empty(); }

  std::vector<std::pair<std::int32_t, std::int32_t>> asked;

 private:
  std::deque<std::int32_t> draws_;
};

// A caller-owned seeded generator: the engine's own generator object.
using SeededRandom = engine::RandomGenerator;

// Pearson's statistic of `observed` counts against `probabilities` (summing to 1).
inline double ChiSquare(const std::vector<int>& observed,
                        const std::vector<double>& probabilities) {
  double total = 0;
  for (const int o : observed) total += o;
  double statistic = 0;
  for (std::size_t i = 0; i < observed.size(); ++i) {
    const double expected = total * probabilities[i];
    statistic += (observed[i] - expected) * (observed[i] - expected) / expected;
  }
  return statistic;
}

// Critical values at a significance of 1e-6 by degrees of freedom (1..5): a correct sampler
// fails one of these checks about once in a million seeds.
inline double ChiSquareCritical(int degreesOfFreedom) {
  static const double kCritical[] = {0, 23.93, 27.63, 30.66, 33.38, 35.89};
  return kCritical[degreesOfFreedom];
}

}  // namespace velmora::testing_random
