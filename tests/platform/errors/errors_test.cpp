/*
 * Pins the exact texts of the platform's error types and the standard exception classes that can
 * catch them. The first test builds errors without throwing them and reads their texts back; the
 * second throws them and catches each through a base.
 */
#include "platform/errors/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::platform {
namespace {

TEST(ErrorsTest, MessagesAndParameterNames) {
  EXPECT_STREQ(ArgumentNoneError("format").what(), "Value cannot be null. (Parameter 'format')");
  EXPECT_STREQ(ArgumentNoneError().what(), "Value cannot be null.");
  // A single argument is the parameter name, while ArgumentError takes the message first and the
  // name second.
  EXPECT_STREQ(ArgumentOutOfRangeError("index").what(),
               "Specified argument was out of the range of valid values. (Parameter 'index')");
  EXPECT_STREQ(ArgumentError("Bad value.", "x").what(), "Bad value. (Parameter 'x')");
  // Message() leaves out the parameter suffix that what() appends.
  EXPECT_EQ(ArgumentError("Bad value.", "x").Message(), "Bad value.");
  EXPECT_EQ(ArgumentOutOfRangeError("i").ParamName(), "i");
  EXPECT_STREQ(FormatError().what(), "Input string was not in a correct format.");
  EXPECT_STREQ(DivideByZeroError().what(), "Attempted to divide by zero.");
}

TEST(ErrorsTest, KindsAreCatchableByTheirStandardBases) {
  EXPECT_THROW(throw ArgumentNoneError("a"), ArgumentError);
  EXPECT_THROW(throw ArgumentOutOfRangeError("a"), std::invalid_argument);
  EXPECT_THROW(throw FormatError(), std::runtime_error);
  EXPECT_THROW(throw InvalidOperationError(), std::logic_error);
  EXPECT_THROW(throw NotSupportedError(), std::logic_error);
  EXPECT_THROW(throw OverflowError(), std::overflow_error);
  EXPECT_THROW(throw KeyNotFoundError(), std::out_of_range);
}

}  // namespace
}  // namespace velmora::platform
