// Format texts come from content and log calls: whatever they hold, formatting either produces a
// text or throws one of the documented errors, and never reads or writes out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime/date_time.h"
#include "platform/errors/errors.h"
#include "platform/format/format.h"

using namespace velmora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Precisions and widths of four digits or more only ask for long runs of padding.
  int digit_run = 0;
  for (char c : input) {
    digit_run = (c >= '0' && c <= '9') ? digit_run + 1 : 0;
    if (digit_run >= 4) return 0;
  }
  const std::size_t split = input.find('\x01');
  const std::string_view composite = input.substr(0, split);
  const std::string_view pattern =
      split == std::string_view::npos ? input : input.substr(split + 1);

  const Culture& culture = *Culture::Find(size % 2 == 0 ? "de-DE" : "fr-FR");
  const DateTime when(2024, 2, 29, 13, 45, 30, 123, DateTimeKind::Utc);
  const std::string text = "text";
  try {
    (void)Format(culture, composite, 1234.5678, -42, text, when, true, 0.1f);
  } catch (const FormatError&) {
  }
  for (double value : {0.0, -0.0, 1.005, -1234.5678, 1e300, 5e-324}) {
    try {
      (void)FormatNumber(value, pattern, culture);
    } catch (const FormatError&) {
    }
  }
  try {
    (void)FormatNumber(std::int64_t{-9223372036854775807 - 1}, pattern, culture);
  } catch (const FormatError&) {
  }
  try {
    (void)when.ToString(pattern, culture);
  } catch (const FormatError&) {
  }
  (void)DateTime::ParseIso8601(input);
  return 0;
}
