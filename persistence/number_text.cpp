/*
 * Parses and formats numbers for the save game without depending on the locale, through the
 * standard from_chars and to_chars. The public functions only choose a type for the templates
 * here. Each parser trims the text, deals with a leading plus sign and then demands that the
 * number uses up all that is left, so "12abc" gives nullopt instead of 12.
 */
#include "persistence/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace velmora::number_text {
namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // For " 42 " first is 1 and the last kept index is 2, so the length is 2 - 1 + 1 = 2.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  text = Trim(text);
  // from_chars takes a minus sign but no plus sign, so the plus is removed by hand. The check
  // after it turns down "+-5", which would otherwise read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <class T>
std::string FormatFloating(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // The shortest round-trip form of a double needs at most 24 characters, so to_chars cannot run
  // out of room.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <class T>
std::optional<T> ParseFloating(std::string_view text) {
  text = Trim(text);
  if (text == "NaN") return std::numeric_limits<T>::quiet_NaN();
  if (text == "INF") return std::numeric_limits<T>::infinity();
  if (text == "-INF") return -std::numeric_limits<T>::infinity();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T value{};
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) {
  return ParseInteger<int32_t>(text);
}
std::optional<int64_t> ParseInt64(std::string_view text) {
  return ParseInteger<int64_t>(text);
}
std::string FormatDouble(double value) {
  return FormatFloating(value);
}
std::string FormatFloat(float value) {
  return FormatFloating(value);
}
std::optional<double> ParseDouble(std::string_view text) {
  return ParseFloating<double>(text);
}
std::optional<float> ParseFloat(std::string_view text) {
  return ParseFloating<float>(text);
}

}  // namespace velmora::number_text
