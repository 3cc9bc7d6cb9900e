#pragma once
// Result<T>: the outcome of an operation that can fail for reasons the caller must handle (a
// missing or damaged file, bad content, a device that will not open): either a T or the error
// text, in the words the system prints. Result<void> carries no value. Both are [[nodiscard]].
//
//   Result<Settings> ReadSettings(const Path& file);   // return settings;  return Fail("...");
//   auto r = ReadSettings(file);
//   if (!r) { Debug::LogError(r.error()); return; }
//   Use(r.value());
//
// Asking a failed result for its value, or a successful one for its error, is a programmer error
// and asserts (VELMORA_ASSERT). Programmer errors are never results; see assert.h.
// A plain value type: no thread affinity, safe to move between threads.

#include <string>
#include <utility>
#include <variant>

#include "platform/errors/assert.h"

namespace velmora::platform {

/// A failure on its way into a Result of any type: `return Fail("scenes/a.json: ...");`.
struct [[nodiscard]] Failure {
  std::string error;
};

/// The failure with this error text (kept as it is, byte for byte).
[[nodiscard]] inline Failure Fail(std::string error) {
  return Failure{std::move(error)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  /// The value; asserts that there is one.
  [[nodiscard]] T& value() & {
    VELMORA_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(state_);
  }
  [[nodiscard]] const T& value() const& {
    VELMORA_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(state_);
  }
  [[nodiscard]] T&& value() && {
    VELMORA_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(std::move(state_));
  }
  /// The error text; asserts that the operation failed.
  [[nodiscard]] const std::string& error() const {
    VELMORA_ASSERT(!ok(), "error() of a successful Result");
    return std::get<1>(state_);
  }

 private:
  std::variant<T, std::string> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  /// Success.
  Result() = default;
  Result(Failure failure) : failed_(true), error_(std::move(failure.error)) {}

  [[nodiscard]] bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  /// The error text; asserts that the operation failed.
  [[nodiscard]] const std::string& error() const {
    VELMORA_ASSERT(!ok(), "error() of a successful Result");
    return error_;
  }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace velmora::platform
