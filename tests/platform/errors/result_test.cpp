// Result<T>: a value or an error text, kept byte for byte; misuse (the value of a failure, the error
// of a success) ends the process where it happened.

#include "platform/errors/result.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

Result<int> Half(int n) {
  // The failure converts to the function's own return type, so Fail serves Result<int> here and
  // Result<void> in Check.
  if (n % 2 != 0) return Fail(std::to_string(n) + ": odd");
  return n / 2;
}

Result<void> Check(bool good) {
  if (!good) return Fail("check: failed\n");
  return {};
}

TEST(Result, CarriesTheValueOrTheErrorTextUnchanged) {
  const Result<int> half = Half(8);
  ASSERT_TRUE(half.ok());
  EXPECT_TRUE(static_cast<bool>(half));
  EXPECT_EQ(half.value(), 4);

  const Result<int> odd = Half(7);
  EXPECT_FALSE(odd.ok());
  EXPECT_FALSE(static_cast<bool>(odd));
  EXPECT_EQ(odd.error(), "7: odd");

  EXPECT_TRUE(Check(true).ok());
  const Result<void> failed = Check(false);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "check: failed\n");
}

TEST(Result, AStringValueIsNeverTakenForAnErrorAndMoveOnlyValuesMoveOut) {
  // A plain string becomes the value although errors are texts too; going through Fail is what
  // makes a failure.
  const Result<std::string> text = std::string("scenes/a.json");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "scenes/a.json");
  // An empty error text is still a failure, so ok() must not depend on the text having content.
  const Result<std::string> empty = Fail("");
  EXPECT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "");

  Result<std::unique_ptr<int>> owned = std::make_unique<int>(3);
  // A unique_ptr cannot be copied, so the Result is cast to an rvalue to let value() hand over
  // ownership.
  std::unique_ptr<int> taken = std::move(owned).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 3);
}

TEST(ResultDeathTest, TheValueOfAFailureAndTheErrorOfASuccessAssert) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 3 is odd and fails, while 2 gives the value 1, so each call reads the side its Result does not
  // hold.
  EXPECT_DEATH((void)Half(3).value(), "value\\(\\) of a failed Result");
  EXPECT_DEATH((void)Half(2).error(), "error\\(\\) of a successful Result");
  EXPECT_DEATH((void)Check(true).error(), "error\\(\\) of a successful Result");
}

}  // namespace
}  // namespace velmora::platform
