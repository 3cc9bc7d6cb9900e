// Error kinds shared by the platform, the engine and the framework.
//
// Each kind is an exception class derived from the closest std:: exception, so that callers may
// catch either the precise kind or the standard base. Messages follow the wording that players'
// logs and the framework's own texts expect ("Value cannot be null. (Parameter 'format')").
// Kinds that concern one argument carry its name in ParamName(); what() then ends with
// " (Parameter '<name>')" unless the name is empty.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::platform {

// An argument is invalid. Base of the more precise argument kinds below.
class ArgumentError : public std::invalid_argument {
 public:
  // message: the text without the parameter suffix; param_name may be empty.
  explicit ArgumentError(
      std::string_view message = "Value does not fall within the expected range.",
      std::string_view param_name = {});

  // Name of the offending parameter; empty when not known.
  const std::string& ParamName() const noexcept { return param_name_; }
  // The message without the " (Parameter '...')" suffix.
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
  std::string param_name_;
};

// A required argument is none (null). Default message "Value cannot be null.".
class ArgumentNoneError : public ArgumentError {
 public:
  explicit ArgumentNoneError(std::string_view param_name = {},
                             std::string_view message = "Value cannot be null.");
};

// An argument lies outside its allowed range.
// Default message "Specified argument was out of the range of valid values.".
class ArgumentOutOfRangeError : public ArgumentError {
 public:
  explicit ArgumentOutOfRangeError(
      std::string_view param_name = {},
      std::string_view message = "Specified argument was out of the range of valid values.");
};

// A text does not have the expected form: a bad composite format, a bad number format specifier,
// unparsable input. Default message "Input string was not in a correct format.".
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(std::string_view message = "Input string was not in a correct format.");
};

// A call is not valid in the object's current state.
// Default message "Operation is not valid due to the current state of the object.".
class InvalidOperationError : public std::logic_error {
 public:
  explicit InvalidOperationError(
      std::string_view message = "Operation is not valid due to the current state of the object.");
};

// The operation is not supported (by this type, this value or this build).
// Default message "Specified method is not supported.".
class NotSupportedError : public std::logic_error {
 public:
  explicit NotSupportedError(std::string_view message = "Specified method is not supported.");
};

// An arithmetic result does not fit its type.
// Default message "Arithmetic operation resulted in an overflow.".
class OverflowError : public std::overflow_error {
 public:
  explicit OverflowError(
      std::string_view message = "Arithmetic operation resulted in an overflow.");
};

// Integer or exact-decimal division by zero. Default message "Attempted to divide by zero.".
class DivideByZeroError : public std::domain_error {
 public:
  explicit DivideByZeroError(std::string_view message = "Attempted to divide by zero.");
};

// A lookup by key found nothing.
// Default message "The given key was not present in the dictionary.".
class KeyNotFoundError : public std::out_of_range {
 public:
  explicit KeyNotFoundError(
      std::string_view message = "The given key was not present in the dictionary.");
};

}  // namespace velmora::platform
