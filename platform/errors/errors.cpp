/*
 * Builds the texts of the shared exception kinds and ends the process when an assertion fails.
 * Argument errors pass through one helper that appends the parameter name, while the other kinds
 * hand their message unchanged to their standard base. Assertion failures are not exceptions and
 * cannot be caught.
 */
#include "platform/errors/errors.h"

#include <cstdio>
#include <cstdlib>

#include "platform/errors/assert.h"

namespace velmora::platform {
namespace {

// "Bad value" with "count" gives "Bad value (Parameter 'count')"; an empty name adds nothing.
std::string WithParameter(std::string_view message, std::string_view param_name) {
  std::string text(message);
  if (!param_name.empty()) {
    text += " (Parameter '";
    text += param_name;
    text += "')";
  }
  return text;
}

}  // namespace

// The base receives the text with the suffix for what(), while message_ keeps the bare one.
ArgumentError::ArgumentError(std::string_view message, std::string_view param_name)
    : std::invalid_argument(WithParameter(message, param_name)),
      message_(message),
      param_name_(param_name) {}

// The arguments are swapped on the way to the base, which takes the message first.
ArgumentNoneError::ArgumentNoneError(std::string_view param_name, std::string_view message)
    : ArgumentError(message, param_name) {}

ArgumentOutOfRangeError::ArgumentOutOfRangeError(std::string_view param_name,
                                                 std::string_view message)
    : ArgumentError(message, param_name) {}

FormatError::FormatError(std::string_view message) : std::runtime_error(std::string(message)) {}

InvalidOperationError::InvalidOperationError(std::string_view message)
    : std::logic_error(std::string(message)) {}

NotSupportedError::NotSupportedError(std::string_view message)
    : std::logic_error(std::string(message)) {}

OverflowError::OverflowError(std::string_view message)
    : std::overflow_error(std::string(message)) {}

DivideByZeroError::DivideByZeroError(std::string_view message)
    : std::domain_error(std::string(message)) {}

KeyNotFoundError::KeyNotFoundError(std::string_view message)
    : std::out_of_range(std::string(message)) {}

}  // namespace velmora::platform

namespace velmora::platform::detail {

void AssertionFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, message);
  // Abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace velmora::platform::detail
