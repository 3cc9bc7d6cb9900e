/*
 * Checks the array helpers with small literal arrays: the empty test, swapping, resizing with
 * callbacks, sorting part of an array, and packing filled slots to the front. The helpers change
 * the array in place, so the tests compare the whole array afterwards, including the parts that
 * must stay untouched. FrontSort is also compared with the standard library over all short
 * patterns.
 */
#include "util/objects/array_extensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A null pointer counts as empty, and the helper takes either a pointer or a reference.
TEST(ArrayExtensionsTest, IsNullOrEmpty) {
  const std::vector<int>* missing = nullptr;
  const std::vector<int> empty;
  const std::vector<int> one = {1};
  EXPECT_TRUE(ArrayExtensions::IsNullOrEmpty(missing));
  EXPECT_TRUE(ArrayExtensions::IsNullOrEmpty(&empty));
  EXPECT_TRUE(ArrayExtensions::IsNullOrEmpty(empty));
  EXPECT_FALSE(ArrayExtensions::IsNullOrEmpty(&one));
  EXPECT_FALSE(ArrayExtensions::IsNullOrEmpty(one));
}

// Swapping an index with itself is allowed. Indices are signed, so -1 is rejected as such, and 3
// is the first index past the end.
TEST(ArrayExtensionsTest, SwapExchangesOrRejectsBadIndices) {
  std::array<char, 3> arr = {'a', 'b', 'c'};
  ArrayExtensions::Swap(arr, 0, 2);
  EXPECT_EQ(arr, (std::array<char, 3>{'c', 'b', 'a'}));
  ArrayExtensions::Swap(arr, 1, 1);
  EXPECT_EQ(arr, (std::array<char, 3>{'c', 'b', 'a'}));
  EXPECT_THROW(ArrayExtensions::Swap(arr, 0, 3), std::out_of_range);
  EXPECT_THROW(ArrayExtensions::Swap(arr, -1, 0), std::out_of_range);
}

// From size 3 to 1 the callback sees index 2, then index 1, so "c" comes before "b". It gets each
// element while its value is still intact.
TEST(ArrayExtensionsTest, ResizeShrinkingCallsRemoveFromTheEnd) {
  std::vector<std::string> arr = {"a", "b", "c"};
  std::vector<std::string> removed;
  ArrayExtensions::ResizeArrayTo<std::string>(arr, 1, nullptr,
                                              [&removed](std::string& s) { removed.push_back(s); });
  EXPECT_EQ(removed, (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(arr, (std::vector<std::string>{"a"}));
}

// Slot 0 keeps its 7, and newT is called once for each of the slots 1 to 3, in index order.
TEST(ArrayExtensionsTest, ResizeGrowingFillsNewSlotsInOrder) {
  std::vector<int> arr = {7};
  int next = 100;
  ArrayExtensions::ResizeArrayTo<int>(
      arr, 4, [&next] { return next++; }, nullptr);
  EXPECT_EQ(arr, (std::vector<int>{7, 100, 101, 102}));
  // Without newT the new slots hold default values; removeT is not called when growing.
  int removals = 0;
  ArrayExtensions::ResizeArrayTo<int>(arr, 6, nullptr, [&removals](int&) { ++removals; });
  EXPECT_EQ(arr, (std::vector<int>{7, 100, 101, 102, 0, 0}));
  EXPECT_EQ(removals, 0);
}

TEST(ArrayExtensionsTest, ResizeToTheSameSizeOrOfAMissingArrayDoesNothing) {
  int calls = 0;
  // Both callbacks count into the same variable, so a single zero at the end proves that neither
  // ran.
  const std::function<int()> make = [&calls] { return ++calls; };
  const std::function<void(int&)> remove = [&calls](int&) { ++calls; };
  std::vector<int> arr = {1, 2};
  ArrayExtensions::ResizeArrayTo(arr, 2, make, remove);
  std::vector<int>* missing = nullptr;
  ArrayExtensions::ResizeArrayTo(missing, 5, make, remove);
  EXPECT_EQ(arr, (std::vector<int>{1, 2}));
  EXPECT_EQ(calls, 0);
}

TEST(ArrayExtensionsTest, SortVMOrdersOnlyTheSpan) {
  // Negative means that a goes first. The subtraction is fine for these small values but would
  // overflow for ints of opposite sign near the limits.
  const auto descending = [](int a, int b) { return b - a; };
  // The end index is exclusive. For the span 2 to 5 the values 9, 2, 7 become 9, 7, 2 and the
  // other five stay in place.
  const std::vector<int> original = {1, 5, 9, 2, 7, 4, 8, 3};
  const struct {
    int start;
    int end;
    std::vector<int> expected;
  } rows[] = {
      {2, 5, {1, 5, 9, 7, 2, 4, 8, 3}},    // indices 2, 3, 4 only
      {3, 4, original},                    // one element: nothing
      {5, 5, original},                    // empty span
      {6, 2, original},                    // start after end
      {0, -1, {9, 8, 7, 5, 4, 3, 2, 1}},   // -1: to the end
      {6, 100, {1, 5, 9, 2, 7, 4, 8, 3}},  // past the end: to the end (8, 3 already descending)
      {5, 100, {1, 5, 9, 2, 7, 8, 4, 3}},
  };
  for (const auto& row : rows) {
    // Each row needs a fresh copy, because SortVM changes the array in place.
    std::vector<int> arr = original;
    ArrayExtensions::SortVM(arr, descending, row.start, row.end);
    EXPECT_EQ(arr, row.expected) << row.start << ".." << row.end;
  }
  std::vector<int> arr = original;
  // Without a span the whole array is sorted.
  ArrayExtensions::SortVM(arr, [](int a, int b) { return a - b; });
  EXPECT_TRUE(std::is_sorted(arr.begin(), arr.end()));
  // Only the end accepts a negative value as a marker; a negative start is an error.
  EXPECT_THROW(ArrayExtensions::SortVM(arr, descending, -2, 3), std::out_of_range);
}

TEST(ArrayExtensionsTest, FrontSortExamples) {
  // The array holds addresses, so the comparison checks which elements moved where, not just equal
  // values. The count is the number of non-null entries.
  int x = 1, y = 2, z = 3;
  using Arr = std::vector<int*>;
  const struct {
    Arr input;
    Arr expected;
    int count;
  } rows[] = {
      {{&x, nullptr, &y, nullptr, &z}, {&x, &y, &z, nullptr, nullptr}, 3},
      {{&x, &y, &z}, {&x, &y, &z}, 3},
      {{nullptr, nullptr}, {nullptr, nullptr}, 0},
      {{}, {}, 0},
      {{&x}, {&x}, 1},
      {{nullptr}, {nullptr}, 0},
      {{nullptr, nullptr, &x}, {&x, nullptr, nullptr}, 1},
      {{&x, &y, nullptr}, {&x, &y, nullptr}, 2},
  };
  for (const auto& row : rows) {
    Arr arr = row.input;
    EXPECT_EQ(ArrayExtensions::FrontSort(arr), row.count);
    EXPECT_EQ(arr, row.expected);
  }
}

TEST(ArrayExtensionsTest, FrontSortMatchesAStablePartitionForEveryPattern) {
  // Every pattern of present and empty slots up to length 9, against std::stable_partition.
  for (int length = 0; length <= 9; ++length) {
    // Bit i of the pattern says whether slot i is filled. Length 0 still runs once, with the empty
    // array.
    for (int pattern = 0; pattern < (1 << length); ++pattern) {
      std::vector<std::optional<int>> arr(length);
      for (int i = 0; i < length; ++i) {
        // Storing the slot's own index makes a change of order visible. Length 3 with pattern 5
        // gives {0, empty, 2}, which must become {0, 2, empty} with count 2.
        if (pattern & (1 << i)) arr[i] = i;
      }
      std::vector<std::optional<int>> expected = arr;
      const auto firstEmpty = std::stable_partition(expected.begin(), expected.end(),
                                                    [](const auto& v) { return v.has_value(); });
      const int count = ArrayExtensions::FrontSort(arr);
      ASSERT_EQ(arr, expected) << "length " << length << " pattern " << pattern;
      ASSERT_EQ(count, firstEmpty - expected.begin())
          << "length " << length << " pattern " << pattern;
    }
  }
}

// unique_ptr cannot be copied, so this compiles only if FrontSort moves or swaps its elements.
TEST(ArrayExtensionsTest, FrontSortMovesOwningElements) {
  std::vector<std::unique_ptr<int>> arr;
  arr.push_back(nullptr);
  arr.push_back(std::make_unique<int>(4));
  arr.push_back(nullptr);
  arr.push_back(std::make_unique<int>(5));
  EXPECT_EQ(ArrayExtensions::FrontSort(arr), 2);
  // Stops the test before a null pointer would be dereferenced below.
  ASSERT_TRUE(arr[0] && arr[1]);
  EXPECT_EQ(*arr[0], 4);
  EXPECT_EQ(*arr[1], 5);
  EXPECT_FALSE(arr[2] || arr[3]);
}

}  // namespace
}  // namespace velmora
