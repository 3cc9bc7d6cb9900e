#pragma once
// Numbers read from outside a program: its command line, a file a tool is given, the text
// settings of a replay. The whole text must be the number (no blank, no '+', no trailing
// letters), of the kind asked for (a whole number where one is wanted, a finite one always) and
// inside the range; a failure says what was wanted in the words an error line carries, "a whole
// number >= 0", so that every program words the same mistake alike. Pure functions; any thread.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/errors/result.h"

namespace velmora::platform {

/// The values a number may take: from `min` to `max`, both included unless `aboveMin` (then the
/// number must be greater than `min`, as a time-out must be greater than 0).
template <class T>
struct NumberRange {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  T min = std::numeric_limits<T>::lowest();
  T max = std::numeric_limits<T>::max();
  bool aboveMin = false;
};

namespace detail {

template <class T>
std::string BoundText(T value) {
  if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  }
}

}  // namespace detail

/// What a number in `range` is, in words: "a whole number", "a whole number >= 0", "a whole
/// number from 1 to 1000", "a number > 0".
template <class T>
std::string DescribeNumber(const NumberRange<T>& range) {
  std::string text = std::is_integral_v<T> ? "a whole number" : "a number";
  // An unsigned number's lowest bound is still worth saying: "-1" is refused.
  const bool lowest =
      std::is_signed_v<T> && range.min == std::numeric_limits<T>::lowest() && !range.aboveMin;
  // A small type's top is a limit a reader needs to see ("from 1 to 65535" for a port).
  const bool highest = range.max == std::numeric_limits<T>::max() && sizeof(T) >= 4;
  if (lowest && highest) return text;
  if (highest) return text + (range.aboveMin ? " > " : " >= ") + detail::BoundText(range.min);
  if (lowest) return text + " <= " + detail::BoundText(range.max);
  if (range.aboveMin)
    return text + " > " + detail::BoundText(range.min) + " and <= " + detail::BoundText(range.max);
  return text + " from " + detail::BoundText(range.min) + " to " + detail::BoundText(range.max);
}

/// `text` read as a number of type T inside `range`. A failure's error is the description of
/// what was wanted (DescribeNumber), for the caller to put into its own line.
template <class T>
[[nodiscard]] Result<T> ReadNumber(std::string_view text, const NumberRange<T>& range = {}) {
  T value{};
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  bool ok = !text.empty() && error == std::errc() && end == last;
  if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(value);
  if (ok) ok = (range.aboveMin ? value > range.min : value >= range.min) && value <= range.max;
  if (!ok) return Fail(DescribeNumber(range));
  return value;
}

/// Two whole numbers joined by an 'x' ("540x960"), each inside `side`: a size in pixels. A
/// failure's error says what was wanted ("WIDTHxHEIGHT in pixels, each 200 to 4096").
[[nodiscard]] inline Result<std::pair<int, int>> ReadSize(std::string_view text,
                                                         const NumberRange<int>& side) {
  const std::size_t x = text.find('x');
  if (x != std::string_view::npos) {
    Result<int> width = ReadNumber(text.substr(0, x), side);
    Result<int> height = ReadNumber(text.substr(x + 1), side);
    if (width && height) return std::pair(width.value(), height.value());
  }
  return Fail("WIDTHxHEIGHT in pixels, each " + detail::BoundText(side.min) + " to " +
              detail::BoundText(side.max));
}

/// The error line for a bad number given to `name`: "--frames needs a whole number >= 0, got
/// 'x'".
template <class T>
std::string BadNumberLine(std::string_view name, std::string_view text, const NumberRange<T>& range) {
  return std::string(name) + " needs " + DescribeNumber(range) + ", got '" + std::string(text) + "'";
}

}  // namespace velmora::platform
