#include "game/economy/coin_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "bignum/exponent.h"

namespace velmora::game {

std::string CoinText(BigValue coins) {
  coins.MakeSafe();
  double m = coins.coreValue;
  int64_t exponent = coins.coreExponent;
  if (std::isnan(m) || m <= 0) return "0";
  if (std::isinf(m)) return ".INF";
  // Normal form leaves the mantissa in 1..999 with the exponent a multiple of three; the guard
  // of a long normalisation may leave it larger, so finish the job here.
  while (m >= 1000) {
    m /= 1000;
    exponent += 3;
  }
  if (int64_t extra = ((exponent % 3) + 3) % 3) {
    m *= extra == 1 ? 10 : 100;
    exponent -= extra;
    while (m >= 1000) {
      m /= 1000;
      exponent += 3;
    }
  }
  char text[32];
  if (exponent <= 0) {
    std::snprintf(text, sizeof text, "%.0f", std::floor(m));
    return text;
  }
  // Truncated to three significant digits: 12.59 reads 12.5, 999.9 reads 999.
  int decimals = m >= 100 ? 0 : (m >= 10 ? 1 : 2);
  double scale = std::pow(10.0, decimals);
  double shown = std::floor(m * scale + 1e-9) / scale;
  std::snprintf(text, sizeof text, "%.*f", decimals, shown);
  if (exponent > INT32_MAX) return std::string(text) + ".INF";
  // The table's letter notation names the unit ("K" .. "T", then "a" .. "zz", then ".INF").
  return std::string(text) +
         Exponent::To_aa_Notation(1.0, static_cast<int32_t>(exponent), "{1}", nullptr);
}

}  // namespace velmora::game
