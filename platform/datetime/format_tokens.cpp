#include "platform/datetime/internal/format_tokens.h"

namespace velmora::platform::format_tokens {

int RepeatCount(std::string_view format, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < format.size() && format[end] == format[pos]) ++end;
  return static_cast<int>(end - pos);
}

void AppendPadded(std::string& out, std::int64_t value, int width) {
  // Digits from the magnitude in unsigned arithmetic, so that the most negative value has one too.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    out += '-';
    magnitude = 0 - magnitude;
  }
  char buffer[24];
  int length = 0;
  do {
    buffer[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = length; i < width; ++i) out += '0';
  while (length > 0) out += buffer[--length];
}

}  // namespace velmora::platform::format_tokens
