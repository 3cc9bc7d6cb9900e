#pragma once
// RandomExtensions: shuffles of a whole list or array or of a part of one, and uniform choice
// from a list, an array or any sequence. Stateless.
//
// The shuffles draw from the global generator only. GetRandom draws from the global generator or
// from a caller's generator object (random_source.h).

#include <cstdint>
#include <iterator>
#include <ranges>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "util/random/random_source.h"

namespace velmora {

class RandomExtensions {
  // The chosen element: a reference into a list the caller holds, a copy out of a temporary one.
  template <class List>
  using Pick =
      std::conditional_t<std::is_lvalue_reference_v<List>, std::ranges::range_reference_t<List>,
                         std::ranges::range_value_t<List>>;

 public:
  /// Shuffles positions start .. end-1 in place. This is not Fisher-Yates: for i from end-1 down to
  /// start+1 the partner a is drawn from the whole span [start, end) and, when end > 2, drawn again
  /// until a != i; then elements a and i are swapped. With end <= 2 a self-swap is accepted. (The
  /// test compares end itself with 2, not the length of the span.) Nothing happens when
  /// end - 1 <= start. Throws std::out_of_range, before touching anything, when the span reaches
  /// outside the list.
  template <std::ranges::random_access_range List>
  static void Shuffle(List&& list, std::int32_t start, std::int32_t end) {
    GlobalRandom global;
    ShuffleSpan(list, start, end, global);
  }
  /// The whole list or array: Shuffle(list, 0, count).
  template <std::ranges::random_access_range List>
  static void Shuffle(List&& list) {
    Shuffle(list, 0, static_cast<std::int32_t>(std::ranges::size(list)));
  }

  /// The element at a uniform index in [0, count) of a list or array. Throws std::out_of_range
  /// when it is empty (index 0 does not exist).
  template <std::ranges::random_access_range List, RandomGenerator G>
  static Pick<List> GetRandom(List&& list, G& random) {
    std::int32_t id = 0;
    return GetRandom(std::forward<List>(list), id, random);
  }
  template <std::ranges::random_access_range List>
  static Pick<List> GetRandom(List&& list) {
    GlobalRandom global;
    return GetRandom(std::forward<List>(list), global);
  }

  /// The same, and writes the chosen index to `id`.
  template <std::ranges::random_access_range List, RandomGenerator G>
  static Pick<List> GetRandom(List&& list, std::int32_t& id, G& random) {
    const auto count = static_cast<std::int32_t>(std::ranges::size(list));
    id = detail::Draw(random, 0, count);
    if (id < 0 || id >= count) throw OutOfRange(id, count);
    return *(std::ranges::begin(list) + id);
  }
  template <std::ranges::random_access_range List>
  static Pick<List> GetRandom(List&& list, std::int32_t& id) {
    GlobalRandom global;
    return GetRandom(std::forward<List>(list), id, global);
  }

  /// Any sequence that can be walked twice: counts it, draws an index in [0, count), then walks
  /// to that element. Returns a copy. Throws std::out_of_range when it is empty.
  template <std::ranges::forward_range Sequence, RandomGenerator G>
  requires(!std::ranges::random_access_range<Sequence>) static std::ranges::range_value_t<
      Sequence> GetRandom(Sequence&& sequence, G& random) {
    std::int32_t count = 0;
    for (auto it = std::ranges::begin(sequence); it != std::ranges::end(sequence); ++it) ++count;
    const std::int32_t index = detail::Draw(random, 0, count);
    if (index < 0 || index >= count) throw OutOfRange(index, count);
    auto it = std::ranges::begin(sequence);
    std::ranges::advance(it, index);
    return *it;
  }
  template <std::ranges::forward_range Sequence>
  requires(!std::ranges::random_access_range<Sequence>) static std::ranges::range_value_t<
      Sequence> GetRandom(Sequence&& sequence) {
    GlobalRandom global;
    return GetRandom(sequence, global);
  }

  /// The span shuffle above over any source; the public forms use the global generator.
  template <std::ranges::random_access_range List, RandomGenerator G>
  static void ShuffleSpan(List&& list, std::int32_t start, std::int32_t end, G& random) {
    if (end - 1 <= start) return;
    const auto size = static_cast<std::int64_t>(std::ranges::size(list));
    if (start < 0 || end > size) {
      throw std::out_of_range("Shuffle: positions " + std::to_string(start) + ".." +
                              std::to_string(end) + " lie outside a list of " +
                              std::to_string(size));
    }
    auto first = std::ranges::begin(list);
    for (std::int32_t i = end - 1; i > start; --i) {
      std::int32_t a = detail::Draw(random, start, end);
      if (end > 2) {
        while (a == i) a = detail::Draw(random, start, end);
      }
      std::ranges::iter_swap(first + a, first + i);
    }
  }

 private:
  static std::out_of_range OutOfRange(std::int32_t index, std::int32_t count) {
    return std::out_of_range("Index " + std::to_string(index) +
                             " was out of range of a collection of " + std::to_string(count));
  }
};

}  // namespace velmora
