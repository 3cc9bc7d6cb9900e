// Unformat over arbitrary formats and inputs: it must either return values that the input holds
// or raise one of its two documented errors, and never crash, hang or read out of bounds. The
// letter-case conversions run over the same bytes (any bytes, valid UTF-8 or not).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/text/string_case_utility.h"
#include "util/text/string_unformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte says where the format ends and the input begins.
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.empty() ? 0 : data[0] % (rest.size() + 1);
  const std::string_view format = rest.substr(0, split);
  const std::string_view input = rest.substr(split);
  try {
    for (const std::string& value : velmora::StringUnformat::Unformat(input, format)) {
      // Every group matches one character or more of the input.
      if (value.empty() || input.find(value) == std::string_view::npos) std::abort();
    }
  } catch (const velmora::RegexPatternError&) {
  } catch (const velmora::RegexLimitError&) {
  }
  for (int style = 0; style <= 8; ++style) {
    const std::string converted =
        velmora::StringCaseUtility::ConvertCase(input, static_cast<velmora::StringCases>(style));
    if (style == 8 && converted != input) std::abort();
  }
  return 0;
}
