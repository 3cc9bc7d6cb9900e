#pragma once
// Pieces shared by the custom date-time and duration formats. Internal to platform/datetime.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::platform::format_tokens {

// How often the character at `pos` repeats from there on (at least 1): the length of a token
// such as "yyyy" or "hh".
[[nodiscard]] int RepeatCount(std::string_view format, std::size_t pos);

// Appends `value` in decimal, zero-padded on the left to `width` digits (a negative value gets its
// sign first).
void AppendPadded(std::string& out, std::int64_t value, int width);

}  // namespace velmora::platform::format_tokens
