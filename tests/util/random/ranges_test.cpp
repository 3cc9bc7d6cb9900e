/*
 * Tests the integer range, the float range and the percentage, together with the forms of the
 * random helpers that take no generator and draw from engine::Random. Since that generator is
 * global state, GlobalRandomTest seeds it before each test, so results do not depend on which
 * tests ran earlier. Draws are checked for their limits and, over many runs, for their
 * distribution. Clamping, interpolation and rounding need no draws and are tested with fixed
 * values outside that fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/random.h"
#include "tests/util/random/test_generators.h"
#include "util/random/min_max_float.h"
#include "util/random/min_max_int.h"
#include "util/random/percentage.h"
#include "util/random/random_extensions.h"
#include "util/random/random_utils.h"

namespace velmora {
namespace {

using testing_random::ChiSquare;
using testing_random::ChiSquareCritical;

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Every test here draws from the engine's global generator, seeded per test.
class GlobalRandomTest : public testing::Test {
 protected:
  void SetUp() override { engine::Random::InitState(20261222); }
};

using MinMaxIntTest = GlobalRandomTest;

TEST_F(MinMaxIntTest, GetRandomExcludesMaxAndInclusiveIncludesIt) {
  const MinMaxInt range(1, 3);
  // Four slots let the values 1 to 3 act as indexes; slot 0 stays unused.
  std::vector<int> exclusive(4), inclusive(4);
  for (int i = 0; i < 30000; ++i) {
    const std::int32_t a = range.GetRandom();
    const std::int32_t b = range.GetRandomInclusive();
    // The conversion to an integer draws as well, with the maximum left out as in GetRandom().
    const auto c = static_cast<std::int32_t>(range);
    ASSERT_TRUE(a >= 1 && a <= 2) << a;
    ASSERT_TRUE(b >= 1 && b <= 3) << b;
    ASSERT_TRUE(c >= 1 && c <= 2) << c;
    ++exclusive[a];
    ++inclusive[b];
  }
  EXPECT_LT(ChiSquare({exclusive[1], exclusive[2]}, {0.5, 0.5}), ChiSquareCritical(1));
  EXPECT_LT(ChiSquare({inclusive[1], inclusive[2], inclusive[3]}, {1.0 / 3, 1.0 / 3, 1.0 / 3}),
            ChiSquareCritical(2));
  // With equal bounds the half-open range is empty, yet the result is the bound itself and not an
  // error.
  EXPECT_EQ(MinMaxInt(5, 5).GetRandom(), 5);
}

TEST_F(MinMaxIntTest, InclusiveDrawReachesTheLargestInteger) {
  std::set<std::int32_t> seen;
  // An inclusive draw cannot be had here by adding 1 to the maximum, as kIntMax + 1 overflows. In
  // 200 draws from two values, both are practically certain to appear.
  for (int i = 0; i < 200; ++i) seen.insert(MinMaxInt(kIntMax - 1, kIntMax).GetRandomInclusive());
  EXPECT_EQ(seen, (std::set<std::int32_t>{kIntMax - 1, kIntMax}));
  // The whole 32-bit range: both signs show up.
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // This range holds 2^32 values, one more than an unsigned 32-bit count can express.
    const std::int32_t v = MinMaxInt(kIntMin, kIntMax).GetRandomInclusive();
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(MinMaxIntLerpTest, RoundsHalfToEvenThenClamps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    MinMaxInt range;
    float t;
    std::int32_t expected;
  } rows[] = {
      {{0, 10}, 0.25f, 2},  // 2.5 goes to the even neighbour
      {{0, 10}, 0.75f, 8},  // 7.5 as well
      {{0, 3}, 0.5f, 2},    // 1.5
      {{0, 10}, 2, 10},     // t is not clamped, the result is
      {{0, 10}, -1, 0},
      {{-10, 10}, 0.5f, 0},
      {{0, 10}, nan, 0},
      {{0, kIntMax}, 1e30f, kIntMax},  // far outside the int range: clamped, no overflow
      {{kIntMin, kIntMax}, -inf, kIntMin},
      {{kIntMin, kIntMax}, 0.5f, 0},
  };
  // Converting a float outside the int range is undefined in C++, so the value has to be limited
  // before it becomes an integer. The rows with 1e30 and minus infinity depend on that order.
  for (const auto& row : rows) {
    EXPECT_EQ(row.range.Lerp(row.t), row.expected)
        << row.range.min << ".." << row.range.max << " at " << row.t;
  }
}

TEST(MinMaxIntValueTest, ClampAndBounds) {
  const MinMaxInt range(-2, 4);
  EXPECT_EQ(range.Clamp(-3), -2);
  EXPECT_EQ(range.Clamp(5), 4);
  EXPECT_EQ(range.Clamp(1), 1);
  // Both ends count as inside, although GetRandom() leaves out the maximum when the bounds differ.
  EXPECT_TRUE(range.CheckBounds(-2));
  EXPECT_TRUE(range.CheckBounds(4));
  EXPECT_FALSE(range.CheckBounds(5));
  EXPECT_EQ(MinMaxInt().min, 0);
  EXPECT_EQ(MinMaxInt().max, 0);
}

using MinMaxFloatTest = GlobalRandomTest;

TEST_F(MinMaxFloatTest, GetRandomStaysInTheClosedRange) {
  const MinMaxFloat range(-1.5f, 2.5f);
  double sum = 0;
  // One draw from a width of 4 has a standard deviation of 4 / sqrt(12), about 1.155. Divided by
  // sqrt(20000) that gives 0.008, so the tolerance of 0.06 is about seven standard errors.
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    // Odd rounds call GetRandom() and even ones use the conversion, so both feed the same mean.
    const float v = i % 2 ? range.GetRandom() : static_cast<float>(range);
    ASSERT_TRUE(v >= -1.5f && v <= 2.5f) << v;
    sum += v;
  }
  // Mean of a uniform [-1.5, 2.5] is 0.5; its standard error here is about 0.008.
  EXPECT_NEAR(sum / kDraws, 0.5, 0.06);
  EXPECT_EQ(MinMaxFloat(3, 3).GetRandom(), 3);
}

TEST(MinMaxFloatValueTest, ClampLerpInverseLerpAndBounds) {
  const MinMaxFloat range(0, 10);
  EXPECT_EQ(range.Clamp(-1), 0);
  EXPECT_EQ(range.Clamp(11), 10);
  EXPECT_EQ(range.Clamp(3.5f), 3.5f);
  EXPECT_FLOAT_EQ(range.Lerp(0.25f), 2.5f);
  EXPECT_EQ(range.Lerp(2), 10);  // t clamped first
  EXPECT_EQ(range.Lerp(-1), 0);
  EXPECT_FLOAT_EQ(range.InverseLerp(2.5f), 0.25f);
  EXPECT_EQ(range.InverseLerp(-5), 0);
  EXPECT_EQ(range.InverseLerp(20), 1);
  // Equal bounds would divide 3 by 0; the answer is fixed at 0 instead.
  EXPECT_EQ(MinMaxFloat(2, 2).InverseLerp(5), 0);
  EXPECT_TRUE(range.CheckBounds(0));
  EXPECT_TRUE(range.CheckBounds(10));
  EXPECT_FALSE(range.CheckBounds(10.001f));
}

using PercentageTest = GlobalRandomTest;

TEST(PercentageValueTest, PercentIsRoundedChance) {
  EXPECT_EQ(Percentage().Percent(), 50);
  EXPECT_FLOAT_EQ(Percentage().chance, 0.5f);
  EXPECT_EQ(Percentage(37).Percent(), 37);
  EXPECT_FLOAT_EQ(Percentage(37).chance, 0.37f);
  Percentage p;
  p.chance = 0.125f;  // 12.5 goes to the even neighbour
  // 0.125 is exact in binary, so 12.5 is a true tie. Rounding halves up would give 13.
  EXPECT_EQ(p.Percent(), 12);
  p.SetPercent(80);
  EXPECT_FLOAT_EQ(p.chance, 0.8f);
  EXPECT_EQ(p.Percent(), 80);
}

TEST_F(PercentageTest, RollSucceedsWithItsChance) {
  EXPECT_TRUE(Percentage(100).Roll());
  int certain = 0, never = 0, some = 0;
  constexpr int kRolls = 20000;
  const Percentage thirty(30);
  for (int i = 0; i < kRolls; ++i) {
    certain += Percentage(100).Roll();
    never += Percentage(0).Roll();
    some += thirty.Roll();
  }
  // A roll succeeds when the draw is at most the chance, so even a draw of exactly 1 passes at 100
  // percent.
  EXPECT_EQ(certain, kRolls);
  EXPECT_LE(never, 1);  // only a draw of exactly 0 succeeds
  EXPECT_LT(ChiSquare({some, kRolls - some}, {0.3, 0.7}), ChiSquareCritical(1));
}

using GlobalFormsTest = GlobalRandomTest;

TEST_F(GlobalFormsTest, SeedReproducesAndSpanShuffleKeepsItsShape) {
  const auto run = [] {
    // Seeding inside the lambda gives both calls the same starting state. The seed from SetUp()
    // would serve only the first.
    engine::Random::InitState(7);
    std::vector<int> list = {1, 2, 3, 4, 5, 6, 7, 8};
    RandomUtils::Shuffle(list);
    list.push_back(RandomUtils::RandomElement(list));
    // The list has grown to nine elements by now, so this pick may also return the one just
    // appended.
    list.push_back(RandomExtensions::GetRandom(list));
    return list;
  };
  EXPECT_EQ(run(), run());

  // The global span shuffle of three gives only its three outcomes (see random_extensions_test).
  std::set<std::string> outcomes;
  // The two rarer outcomes have a chance of 1/4 each, so missing one in 300 runs has a probability
  // below 10^-37.
  for (int i = 0; i < 300; ++i) {
    std::string list = "abc";
    RandomExtensions::Shuffle(list);
    outcomes.insert(list);
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{"abc", "bca", "cab"}));
}

}  // namespace
}  // namespace velmora
