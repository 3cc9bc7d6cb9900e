#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::number_text {

/// Decimal integers as the save game writes and reads them: surrounding ASCII white space and a
/// leading
/// '+' or '-' are accepted; anything else, or a value out of range, gives nullopt.
[[nodiscard]] std::optional<int32_t> ParseInt32(std::string_view text);
[[nodiscard]] std::optional<int64_t> ParseInt64(std::string_view text);

/// Shortest text that reads back to the same value; "INF", "-INF" and "NaN" for the special values.
[[nodiscard]] std::string FormatDouble(double value);
[[nodiscard]] std::string FormatFloat(float value);
[[nodiscard]] std::optional<double> ParseDouble(std::string_view text);
[[nodiscard]] std::optional<float> ParseFloat(std::string_view text);

}  // namespace velmora::number_text
