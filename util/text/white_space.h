#pragma once
// White-space tests of UTF-8 text.

#include <optional>
#include <string_view>

namespace velmora {

/// True when `text` is none, empty, or made only of Unicode White_Space characters (tab, line
/// breaks, blank, no-break and the other spaces). A byte that is not valid UTF-8 is not white
/// space. Stateless; safe from any thread.
[[nodiscard]] bool IsNullOrWhiteSpace(std::optional<std::string_view> text);

}  // namespace velmora
