#pragma once
// The text of a coin amount: three significant digits, truncated (a balance never reads more than
// it holds), and the unit of the exponent table's letter notation: "950", "12.5K", "3.40M",
// "1.00a" (10^15), "3.40aa" (10^93). Amounts past the last letter code read ".INF"; negative or
// NaN amounts read "0". Any thread.

#include <string>

#include "bignum/big_value.h"

namespace velmora::game {

std::string CoinText(BigValue coins);

}  // namespace velmora::game
