#pragma once
// ArrayExtensions: small operations on arrays (std::vector or any random-access range).
// Stateless. Indices outside the array throw std::out_of_range.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class ArrayExtensions {
 public:
  /// True when the array is missing or has no elements.
  template <std::ranges::sized_range R>
  static bool IsNullOrEmpty(const R* arr) {
    return arr == nullptr || std::ranges::empty(*arr);
  }
  template <std::ranges::sized_range R>
  static bool IsNullOrEmpty(const R& arr) {
    return std::ranges::empty(arr);
  }

  /// Exchanges the elements at `left` and `right`.
  template <std::ranges::random_access_range R>
  static void Swap(R&& arr, std::int32_t left, std::int32_t right) {
    const auto size = static_cast<std::int64_t>(std::ranges::size(arr));
    if (left < 0 || left >= size) ThrowOutOfRange(left, size);
    if (right < 0 || right >= size) ThrowOutOfRange(right, size);
    std::ranges::iter_swap(std::ranges::begin(arr) + left, std::ranges::begin(arr) + right);
  }

  /// Resizes `array` to `newSize` elements, keeping the first min(old, new). When shrinking,
  /// `removeT` (if given) is called on each dropped element first, from the last down to index
  /// newSize. When growing, each new slot from the old length up is filled, in increasing order,
  /// with what `newT` (if given) returns; without it new slots hold default values. Nothing
  /// happens when the array is missing or already has newSize elements.
  template <class T>
  static void ResizeArrayTo(std::vector<T>& array, std::int32_t newSize,
                            const std::function<T()>& newT,
                            const std::function<void(T&)>& removeT) {
    if (newSize < 0) throw std::out_of_range("ResizeArrayTo: negative size");
    const std::size_t oldSize = array.size();
    const auto target = static_cast<std::size_t>(newSize);
    if (oldSize == target) return;
    if (target < oldSize && removeT) {
      for (std::size_t i = oldSize; i-- > target;) removeT(array[i]);
    }
    array.resize(target);
    if (target > oldSize && newT) {
      for (std::size_t i = oldSize; i < target; ++i) array[i] = newT();
    }
  }
  template <class T>
  static void ResizeArrayTo(std::vector<T>* array, std::int32_t newSize,
                            const std::function<T()>& newT,
                            const std::function<void(T&)>& removeT) {
    if (array != nullptr) ResizeArrayTo(*array, newSize, newT, removeT);
  }

  /// Sorts the elements at start .. end-1 in place with `compare` (negative, zero or positive, as
  /// for a < b, a == b, a > b; it must order consistently). Unstable. `end` of -1, or past the
  /// length, means the length. Nothing happens when start >= end or the span holds one element.
  template <std::ranges::random_access_range R, class Compare>
  static void SortVM(R&& arr, Compare compare, std::int32_t start = 0, std::int32_t end = -1) {
    const auto size = static_cast<std::int64_t>(std::ranges::size(arr));
    std::int64_t last = end;
    if (end == -1 || end > size) last = size;
    if (start >= last || last - start == 1) return;
    if (start < 0) ThrowOutOfRange(start, size);
    auto first = std::ranges::begin(arr);
    std::sort(first + start, first + last,
              [&compare](const auto& a, const auto& b) { return compare(a, b) < 0; });
  }

  /// Moves the present elements (those that test true: non-null pointers, live handles) to the
  /// front in their relative order and the empty ones to the back; returns how many are present,
  /// which is the index of the first empty slot (or the length when none is empty).
  template <std::ranges::random_access_range R>
  static std::int32_t FrontSort(R&& arr) {
    const auto length = static_cast<std::int32_t>(std::ranges::size(arr));
    auto at = [&arr](std::int32_t i) -> decltype(auto) { return *(std::ranges::begin(arr) + i); };
    const auto present = [&at](std::int32_t i) { return static_cast<bool>(at(i)); };
    if (length == 0) return 0;
    if (length == 1) return present(0) ? 1 : 0;
    std::int32_t left = 0;
    std::int32_t right = 1;
    while (right < length) {
      if (present(left)) {
        const std::int32_t step = present(right) ? 2 : 1;
        left += step;
        right += step;
      } else if (present(right)) {
        std::ranges::iter_swap(std::ranges::begin(arr) + left, std::ranges::begin(arr) + right);
        ++left;
        ++right;
      } else {
        ++right;
      }
    }
    // Everything before `left` is present and everything after it empty; `left` itself may be the
    // last present element when the walk stepped over it in pairs.
    return left < length && present(left) ? left + 1 : left;
  }

 private:
  [[noreturn]] static void ThrowOutOfRange(std::int64_t index, std::int64_t size) {
    throw std::out_of_range("Index " + std::to_string(index) +
                            " was outside the bounds of an array of " + std::to_string(size));
  }
};

}  // namespace velmora
