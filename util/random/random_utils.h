#pragma once
// RandomUtils: in-place shuffle, uniform choice in one pass and weighted choice, over the global
// generator or a caller's generator object (random_source.h). Stateless.

#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "platform/errors/errors.h"
#include "util/random/random_source.h"

namespace velmora {

class RandomUtils {
 public:
  /// Backward Fisher-Yates: while n > 1, k = rng.Next(n), n = n - 1, swap elements k and n. Lists
  /// of 0 or 1 elements are left alone and draw nothing.
  template <std::ranges::random_access_range List, RandomGenerator G>
  static void Shuffle(List&& list, G& rng) {
    auto first = std::ranges::begin(list);
    auto n = static_cast<std::int32_t>(std::ranges::size(list));
    while (n > 1) {
      const std::int32_t k = detail::Draw(rng, n);
      --n;
      std::ranges::iter_swap(first + k, first + n);
    }
  }
  template <std::ranges::random_access_range List>
  static void Shuffle(List&& list) {
    GlobalRandom global;
    Shuffle(list, global);
  }

  /// One element, each with equal probability, in a single pass over `source` (reservoir
  /// sampling: the i-th element replaces the choice when rng.Next(i) == 0). Works on sequences
  /// that can be walked only once. Throws platform::InvalidOperationError "Sequence was empty".
  template <std::ranges::input_range Source, RandomGenerator G>
  static std::ranges::range_value_t<Source> RandomElement(Source&& source, G& rng) {
    std::optional<std::ranges::range_value_t<Source>> chosen;
    std::int32_t i = 0;
    for (auto&& element : source) {
      ++i;
      if (detail::Draw(rng, i) == 0) chosen.emplace(std::forward<decltype(element)>(element));
    }
    if (i == 0) throw platform::InvalidOperationError("Sequence was empty");
    return std::move(*chosen);
  }
  template <std::ranges::input_range Source>
  static std::ranges::range_value_t<Source> RandomElement(Source&& source) {
    GlobalRandom global;
    return RandomElement(source, global);
  }

  /// One element with probability weightKey(e) / total, where total is the sum of all weights.
  /// Elements of weight 0 are never chosen. weightKey is called twice per element and must give
  /// the same value both times. Throws platform::ArgumentError "Collection count and weights must
  /// be greater than 0!" when the sequence is empty or no element has weight,
  /// platform::OverflowError when the total does not fit 32 bits, and
  /// platform::ArgumentOutOfRangeError when the total is negative.
  template <std::ranges::input_range Source, class WeightKey, RandomGenerator G>
  static std::ranges::range_value_t<Source> RandomWeightedElement(Source&& source,
                                                                  WeightKey&& weightKey, G& rng) {
    using Element = std::ranges::range_value_t<Source>;
    std::vector<Element> list;
    for (auto&& element : source) list.emplace_back(std::forward<decltype(element)>(element));
    std::int32_t total = 0;
    for (const Element& element : list) {
      const std::int32_t weight = weightKey(element);
      if (__builtin_add_overflow(total, weight, &total)) throw platform::OverflowError();
    }
    // A negative total has no meaning as a weight; the generator's own check would reject it,
    // and the global integer range would quietly draw from (total, 0].
    if (total < 0) {
      throw platform::ArgumentOutOfRangeError("maxValue", "The total weight must not be negative.");
    }
    const std::int32_t r = detail::Draw(rng, total);
    std::int32_t running = 0;
    for (Element& element : list) {
      const std::int32_t weight = weightKey(element);
      if (__builtin_add_overflow(running, weight, &running)) throw platform::OverflowError();
      if (r < running) return std::move(element);
    }
    throw platform::ArgumentError("Collection count and weights must be greater than 0!");
  }
  template <std::ranges::input_range Source, class WeightKey>
  static std::ranges::range_value_t<Source> RandomWeightedElement(Source&& source,
                                                                  WeightKey&& weightKey) {
    GlobalRandom global;
    return RandomWeightedElement(source, weightKey, global);
  }
};

}  // namespace velmora
