#include "util/random/random_extensions.h"

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/util/random/test_generators.h"

namespace velmora {
namespace {

using testing_random::ChiSquare;
using testing_random::ChiSquareCritical;
using testing_random::ScriptedRandom;
using testing_random::SeededRandom;
using Range = std::pair<std::int32_t, std::int32_t>;

TEST(RandomExtensionsShuffleTest, RedrawsSelfSwapsWhenEndIsAboveTwo) {
  std::string list = "abc";
  // i = 2: 2 and 2 again are redrawn, 0 swaps(0, 2) -> "cba"; i = 1: 1 is redrawn, 2 swaps(2, 1).
  ScriptedRandom random({2, 2, 0, 1, 2});
  RandomExtensions::ShuffleSpan(list, 0, 3, random);
  EXPECT_EQ(list, "cab");
  EXPECT_TRUE(random.Exhausted());
  // Every draw covers the whole span, never just [start, i].
  EXPECT_EQ(random.asked, std::vector<Range>(5, Range{0, 3}));

  // The redraw depends on end itself, not on the span's length: a two-element span ending at 3
  // still redraws a self-swap.
  std::string pair = "xab";
  ScriptedRandom again({2, 1});
  RandomExtensions::ShuffleSpan(pair, 1, 3, again);
  EXPECT_EQ(pair, "xba");
  EXPECT_TRUE(again.Exhausted());
}

TEST(RandomExtensionsShuffleTest, AcceptsSelfSwapWhenEndIsTwo) {
  std::string list = "ab";
  ScriptedRandom random({1});
  RandomExtensions::ShuffleSpan(list, 0, 2, random);
  EXPECT_EQ(list, "ab");
  EXPECT_TRUE(random.Exhausted());
  // end = 2 with start = 1 leaves a one-element span: nothing happens.
  ScriptedRandom none({});
  RandomExtensions::ShuffleSpan(list, 1, 2, none);
  EXPECT_TRUE(none.asked.empty());
}

TEST(RandomExtensionsShuffleTest, PartOfAListOnly) {
  std::vector<int> list = {0, 1, 2, 3, 4, 5};
  // i = 4: a = 2 -> swap(2, 4) -> {0, 1, 4, 3, 2, 5}; i = 3: a = 3 equals i and is redrawn.
  ScriptedRandom random({2, 3, 4});
  RandomExtensions::ShuffleSpan(list, 2, 5, random);
  // i = 3: a = 4 -> swap(4, 3) -> {0, 1, 4, 2, 3, 5}.
  EXPECT_EQ(list, (std::vector<int>{0, 1, 4, 2, 3, 5}));
  EXPECT_EQ(random.asked, std::vector<Range>(3, Range{2, 5}));
}

TEST(RandomExtensionsShuffleTest, SpanOutsideTheListFailsBeforeTouchingIt) {
  std::vector<int> list = {1, 2, 3};
  ScriptedRandom random({});
  EXPECT_THROW(RandomExtensions::ShuffleSpan(list, 0, 4, random), std::out_of_range);
  EXPECT_THROW(RandomExtensions::ShuffleSpan(list, -1, 2, random), std::out_of_range);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  // An empty or reversed span is no error: nothing to do.
  RandomExtensions::ShuffleSpan(list, 3, 1, random);
  EXPECT_TRUE(random.asked.empty());
}

TEST(RandomExtensionsShuffleTest, ThreeElementDistributionIsNotUniform) {
  // Worked out by hand from the algorithm: "abc" becomes "bca" 1/4, "cab" 1/2, "abc" 1/4, and
  // never anything else (Fisher-Yates would give all six permutations 1/6 each).
  SeededRandom random(99);
  std::map<std::string, int> counts;
  for (int run = 0; run < 40000; ++run) {
    std::string list = "abc";
    RandomExtensions::ShuffleSpan(list, 0, 3, random);
    ++counts[list];
  }
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_LT(ChiSquare({counts["bca"], counts["cab"], counts["abc"]}, {0.25, 0.5, 0.25}),
            ChiSquareCritical(2));
}

TEST(RandomExtensionsGetRandomTest, ListsArraysAndIndex) {
  std::vector<std::string> list = {"a", "b", "c"};
  ScriptedRandom random({2, 1});
  EXPECT_EQ(RandomExtensions::GetRandom(list, random), "c");
  std::array<int, 3> array = {10, 20, 30};
  std::int32_t id = -1;
  EXPECT_EQ(RandomExtensions::GetRandom(array, id, random), 20);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(random.asked, (std::vector<Range>{{0, 3}, {0, 3}}));
  // The element of a list the caller holds is returned by reference.
  ScriptedRandom again({0});
  RandomExtensions::GetRandom(list, again) = "z";
  EXPECT_EQ(list[0], "z");
}

TEST(RandomExtensionsGetRandomTest, SequencesAreCountedThenWalked) {
  std::list<int> sequence = {5, 6, 7, 8};
  ScriptedRandom random({3});
  EXPECT_EQ(RandomExtensions::GetRandom(sequence, random), 8);
  EXPECT_EQ(random.asked, (std::vector<Range>{{0, 4}}));
}

TEST(RandomExtensionsGetRandomTest, EmptyCollectionsAreOutOfRange) {
  SeededRandom random(1);
  std::vector<int> list;
  std::int32_t id = 0;
  EXPECT_THROW((void)RandomExtensions::GetRandom(list, random), std::out_of_range);
  EXPECT_THROW((void)RandomExtensions::GetRandom(list, id, random), std::out_of_range);
  EXPECT_THROW((void)RandomExtensions::GetRandom(std::list<int>{}, random), std::out_of_range);
}

TEST(RandomExtensionsGetRandomTest, UniformIndex) {
  SeededRandom random(5);
  const std::vector<int> list = {0, 1, 2, 3};
  std::vector<int> counts(4);
  for (int run = 0; run < 40000; ++run) ++counts[RandomExtensions::GetRandom(list, random)];
  EXPECT_LT(ChiSquare(counts, std::vector<double>(4, 0.25)), ChiSquareCritical(3));
}

}  // namespace
}  // namespace velmora
