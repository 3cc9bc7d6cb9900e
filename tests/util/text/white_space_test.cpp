#include "util/text/white_space.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora {
namespace {

TEST(WhiteSpaceTest, NoneEmptyAndUnicodeSpacesAreBlank) {
  struct Case {
    std::optional<std::string> text;
    bool blank;
  };
  const Case cases[] = {
      {std::nullopt, true},
      {"", true},
      {" \t\r\n\v\f", true},
      {"\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000", true},
      {" x ", false},
      {"\u200b", false},            // zero-width space is not White_Space
      {"\u00a0\U0001F600", false},  // a character outside the basic plane
      // Bytes that are not valid UTF-8 are not spaces, even where their value would be one:
      // a stray 0xA0, an overlong blank and a cut-off no-break space.
      {"\xa0", false},
      {"\xc0\xa0", false},
      {" \xc2", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNullOrWhiteSpace(c.text), c.blank) << (c.text ? *c.text : "(none)");
  }
}

}  // namespace
}  // namespace velmora
