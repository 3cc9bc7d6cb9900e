/*
 * Pins down both the exact draws and the long-run distribution of shuffling, picking from a
 * sequence and picking by weight. ScriptedRandom supplies fixed draws and records the ranges asked
 * for, so a single run can be traced by hand. SeededRandom drives thousands of repeatable runs,
 * whose counts go through a chi-square comparison with the expected shares. The remaining tests
 * cover empty input, weights that cannot be used and sequences that allow a single pass.
 */
#include "util/random/random_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <forward_list>
#include <map>
#include <iterator>
#include <ranges>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors/errors.h"
#include "tests/util/random/test_generators.h"

namespace velmora {
namespace {

using testing_random::ChiSquare;
using testing_random::ChiSquareCritical;
using testing_random::ScriptedRandom;
using testing_random::SeededRandom;

TEST(RandomUtilsShuffleTest, BackwardFisherYatesSwapsDrawWithLast) {
  std::vector<char> list = {'a', 'b', 'c', 'd'};
  // n = 4: k = 1 -> swap(1, 3); n = 3: k = 0 -> swap(0, 2); n = 2: k = 1 -> swap(1, 1).
  ScriptedRandom rng({1, 0, 1});
  RandomUtils::Shuffle(list, rng);
  // abcd becomes adcb, then cdab, and the last swap leaves it as it is.
  EXPECT_EQ(list, (std::vector<char>{'c', 'd', 'a', 'b'}));
  using Range = std::pair<std::int32_t, std::int32_t>;
  // The range shrinks with the part still to be placed and leaves out its upper end. Four elements
  // need three draws, since the last one left has nowhere to go.
  EXPECT_EQ(rng.asked, (std::vector<Range>{{0, 4}, {0, 3}, {0, 2}}));
}

TEST(RandomUtilsShuffleTest, ZeroOrOneElementDrawsNothing) {
  ScriptedRandom rng({});
  std::vector<int> empty;
  std::array<int, 1> one = {7};
  RandomUtils::Shuffle(empty, rng);
  RandomUtils::Shuffle(one, rng);
  EXPECT_TRUE(rng.asked.empty());
  EXPECT_EQ(one[0], 7);
}

TEST(RandomUtilsShuffleTest, EveryPermutationEquallyLikely) {
  // A fixed seed makes the counts the same on every run, so the statistical check cannot fail by
  // chance now and then.
  SeededRandom rng(20261222);
  std::map<std::string, int> counts;
  constexpr int kRuns = 60000;
  for (int run = 0; run < kRuns; ++run) {
    std::string list = "abc";
    RandomUtils::Shuffle(list, rng);
    ++counts[list];
  }
  // All six orders must occur. This also keeps the observed counts as long as the list of six
  // probabilities below.
  ASSERT_EQ(counts.size(), 6u);
  std::vector<int> observed;
  for (const auto& [permutation, count] : counts) observed.push_back(count);
  // The six counts add up to a fixed total, which leaves 5 degrees of freedom.
  EXPECT_LT(ChiSquare(observed, std::vector<double>(6, 1.0 / 6)), ChiSquareCritical(5));
}

TEST(RandomUtilsRandomElementTest, ReservoirReplacesOnZeroDraw) {
  // Draws over [0, 1), [0, 2), [0, 3), [0, 4): the element whose draw is 0 last is chosen.
  ScriptedRandom rng({0, 0, 2, 1});
  // 10 is taken on the first draw, the second 0 replaces it with 20, and the draws 2 and 1 leave
  // 20 in place.
  EXPECT_EQ(RandomUtils::RandomElement(std::vector<int>{10, 20, 30, 40}, rng), 20);
  using Range = std::pair<std::int32_t, std::int32_t>;
  // The first range holds only 0, so the first element is taken at once. The n-th then replaces
  // the choice with chance 1/n, which evens out to 1/4 each, without knowing the length
  // beforehand.
  EXPECT_EQ(rng.asked, (std::vector<Range>{{0, 1}, {0, 2}, {0, 3}, {0, 4}}));
}

// A sequence that can be walked once only: each step reads the next word of a stream. (Written
// out rather than istream_view or stream iterators, which clang 14 rejects with GCC 12's library.)
class Words {
 public:
  explicit Words(std::istream& in) : in_(&in) {}
  struct iterator {
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    // The iterator holds no position of its own. Copies share the one in Words, so advancing one
    // advances them all.
    Words* words;
    const std::string& operator*() const { return words->word_; }
    iterator& operator++() {
      words->Next();
      return *this;
    }
    // Returns nothing, because the old word is overwritten by the next read and could not be
    // handed back.
    void operator++(int) { words->Next(); }
    bool operator==(std::default_sentinel_t) const { return words->done_; }
  };
  // Reads the first word, so a second call would not start over but skip ahead.
  iterator begin() {
    Next();
    return iterator{this};
  }
  std::default_sentinel_t end() const { return {}; }

 private:
  // Extraction fails when no word is left. That sets done_, which is what the comparison with the
  // end looks at.
  void Next() { done_ = !(*in_ >> word_); }
  std::istream* in_;
  std::string word_;
  bool done_ = false;
};

TEST(RandomUtilsRandomElementTest, SinglePassSequencesAndOneElement) {
  SeededRandom rng(1);
  std::istringstream words("only");
  Words once(words);
  // Guards the test itself: if Words became a forward range, a helper that counts first and walks
  // again would go unnoticed.
  static_assert(std::ranges::input_range<Words> && !std::ranges::forward_range<Words>);
  EXPECT_EQ(RandomUtils::RandomElement(once, rng), "only");
  EXPECT_EQ(RandomUtils::RandomElement(std::forward_list<int>{5}, rng), 5);
}

TEST(RandomUtilsRandomElementTest, EmptySequenceFails) {
  SeededRandom rng(1);
  // Written as try and catch because the message is checked as well as the type.
  try {
    (void)RandomUtils::RandomElement(std::vector<int>{}, rng);
    FAIL() << "no error";
  } catch (const platform::InvalidOperationError& error) {
    EXPECT_STREQ(error.what(), "Sequence was empty");
  }
}

TEST(RandomUtilsRandomElementTest, UniformOverElements) {
  SeededRandom rng(77);
  const std::vector<int> source = {0, 1, 2, 3, 4};
  std::vector<int> counts(5);
  // Each element equals its own index, so the picked value serves directly as the slot to count
  // in.
  for (int run = 0; run < 50000; ++run) ++counts[RandomUtils::RandomElement(source, rng)];
  EXPECT_LT(ChiSquare(counts, std::vector<double>(5, 0.2)), ChiSquareCritical(4));
}

struct Item {
  char name;
  std::int32_t weight;
};

TEST(RandomUtilsWeightedTest, DrawIsComparedStrictlyWithRunningSum) {
  const std::vector<Item> items = {{'a', 0}, {'b', 3}, {'c', 1}};
  const auto weight = [](const Item& item) { return item.weight; };
  // total 4; r = 0, 1, 2 fall in b's [0, 3), r = 3 in c's [3, 4).
  for (const auto& [draw, expected] :
       std::vector<std::pair<int, char>>{{0, 'b'}, {2, 'b'}, {3, 'c'}}) {
    ScriptedRandom rng({draw});
    // The running sums are 0, 3 and 4, and the first one above the draw wins. With "at least"
    // instead of "above", a draw of 0 would pick 'a' despite its weight of 0.
    EXPECT_EQ(RandomUtils::RandomWeightedElement(items, weight, rng).name, expected) << draw;
    EXPECT_EQ(rng.asked.front(), (std::pair<std::int32_t, std::int32_t>{0, 4}));
  }
}

TEST(RandomUtilsWeightedTest, ProbabilityProportionalToWeight) {
  SeededRandom rng(4242);
  const std::vector<Item> items = {{'a', 0}, {'b', 3}, {'c', 1}};
  std::vector<int> counts(3);
  for (int run = 0; run < 40000; ++run) {
    const Item chosen = RandomUtils::RandomWeightedElement(
        items, [](const Item& i) { return i.weight; }, rng);
    ++counts[chosen.name - 'a'];
  }
  // Checked on its own and kept out of the chi-square, where an expected count of 0 would mean a
  // division by zero.
  EXPECT_EQ(counts[0], 0);
  EXPECT_LT(ChiSquare({counts[1], counts[2]}, {0.75, 0.25}), ChiSquareCritical(1));
}

TEST(RandomUtilsWeightedTest, NoWeightOrNoElementsFails) {
  const auto weight = [](const Item& item) { return item.weight; };
  // Both lists add up to a total of 0, so they end in the same error.
  for (const std::vector<Item>& items :
       {std::vector<Item>{}, std::vector<Item>{{'a', 0}, {'b', 0}}}) {
    SeededRandom rng(3);
    try {
      (void)RandomUtils::RandomWeightedElement(items, weight, rng);
      FAIL() << "no error for " << items.size() << " items";
    } catch (const platform::ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Collection count and weights must be greater than 0!");
    }
  }
}

TEST(RandomUtilsWeightedTest, TotalOverflowAndNegativeTotal) {
  const auto weight = [](const Item& item) { return item.weight; };
  SeededRandom rng(3);
  // Each weight fits into 32 bits but their sum of 4,000,000,000 does not. The sum must be
  // reported, not wrapped to a negative total.
  EXPECT_THROW((void)RandomUtils::RandomWeightedElement(
                   std::vector<Item>{{'a', 2'000'000'000}, {'b', 2'000'000'000}}, weight, rng),
               platform::OverflowError);
  // A negative total is rejected before any draw, for every source.
  const std::vector<Item> negative = {{'a', 5}, {'b', -7}};
  // The total is 5 - 7 = -2. The script is empty, so there is no draw to hand out before the
  // rejection.
  ScriptedRandom none({});
  EXPECT_THROW((void)RandomUtils::RandomWeightedElement(negative, weight, none),
               platform::ArgumentOutOfRangeError);
  EXPECT_THROW((void)RandomUtils::RandomWeightedElement(negative, weight),
               platform::ArgumentOutOfRangeError);
}

TEST(RandomUtilsWeightedTest, WeightKeyIsCalledTwicePerElement) {
  int calls = 0;
  const std::vector<Item> items = {{'a', 1}, {'b', 1}, {'c', 1}};
  ScriptedRandom rng({2});  // the last element: the walk visits all three
  (void)RandomUtils::RandomWeightedElement(
      items,
      [&calls](const Item& item) {
        ++calls;
        return item.weight;
      },
      rng);
  // Three calls for the total and three for the walk. A draw of 0 would end the walk at the first
  // element and give 4, so a weight function should be cheap and give the same answer both times.
  EXPECT_EQ(calls, 6);
}

}  // namespace
}  // namespace velmora
