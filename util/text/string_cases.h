#pragma once
// Letter-case styles selectable in content (and carried by the OnCaseChange event). The stored
// values are part of the content format.

#include <cstdint>

namespace velmora {

enum class StringCases : int32_t {
  lower = 0,         // all lower case
  UPPER = 1,         // all upper case
  Capitalized = 2,   // every word capitalised
  Title = 3,         // title case
  aLtErNaTiNg = 4,   // alternating, first character upper
  InVeRsE = 5,       // alternating, first character lower
  Sentences = 6,     // sentence case
  FirstToUpper = 7,  // first character upper, rest unchanged
};

}  // namespace velmora
