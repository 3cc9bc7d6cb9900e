// VELMORA_ASSERT: silent and evaluated once when the condition holds; otherwise the process ends
// with the place, the condition and the message on stderr, in every build type.

#include "platform/errors/assert.h"

#include <gtest/gtest.h>

namespace {

TEST(Assert, AHoldingConditionIsEvaluatedOnceAndPassesQuietly) {
  int evaluated = 0;
  VELMORA_ASSERT(++evaluated == 1, "counts once");
  EXPECT_EQ(evaluated, 1);
}

TEST(AssertDeathTest, AFailingConditionAbortsWithItsPlaceConditionAndMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int two = 2;
  EXPECT_DEATH(VELMORA_ASSERT(two + 2 == 5, "arithmetic holds"),
               "assert_test\\.cpp:[0-9]+: assertion failed: two \\+ 2 == 5 \\(arithmetic holds\\)");
}

}  // namespace
