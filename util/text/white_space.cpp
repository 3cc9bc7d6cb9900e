/*
 * Walks the text with DecodeAt and stops at the first other character, so empty text passes
 * without a step.
 */
#include "util/text/white_space.h"

#include "util/text/unicode_text.h"

namespace velmora {

bool IsNullOrWhiteSpace(std::optional<std::string_view> text) {
  if (!text) return true;
  for (std::size_t i = 0; i < text->size();) {
    const detail::CodePoint cp = detail::DecodeAt(*text, i);
    if (!detail::IsWhiteSpace(cp)) return false;
    i += cp.size;
  }
  return true;
}

}  // namespace velmora
