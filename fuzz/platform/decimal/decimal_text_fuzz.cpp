// Any text either fails to parse or yields a decimal whose invariant text parses back to the same
// digits and scale; arithmetic on parsed values either succeeds with a valid decimal or reports an
// overflow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/decimal/decimal.h"
#include "platform/errors/errors.h"

using velmora::platform::Decimal;
using velmora::platform::DecimalSymbols;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Runs all four operations on one pair. Each has its own try block, so an overflow in the product,
// say, does not keep the quotient from being checked.
void Exercise(Decimal a, Decimal b) {
  for (int op = 0; op < 4; ++op) {
    try {
      Decimal r;
      switch (op) {
        case 0:
          r = a + b;
          break;
        case 1:
          r = a - b;
          break;
        case 2:
          r = a * b;
          break;
        default:
          r = a / b;
          break;
      }
      Check(r.Scale() >= 0 && r.Scale() <= Decimal::kMaxScale);
      Check(Decimal::TryParse(r.ToString())->ToString() == r.ToString());
    } catch (const velmora::platform::OverflowError&) {
    } catch (const velmora::platform::DivideByZeroError&) {
      // Division by zero is an accepted outcome only if the divisor really is zero.
      Check(b.IsZero());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A bar separates two operands: "1.5|2" gives 1.5 and 2. Without one, substr takes the whole
  // text as the first operand and the arithmetic is skipped.
  const size_t split = text.find('|');
  const std::string_view first = text.substr(0, split);
  const DecimalSymbols comma{",", ".", "-", "+"};
  for (const DecimalSymbols& symbols : {DecimalSymbols{}, comma}) {
    const std::optional<Decimal> a = Decimal::TryParse(first, symbols);
    if (!a) continue;
    // ToString is called without symbols, so its text is parsed back with the default ones,
    // whichever set read the input.
    const std::optional<Decimal> again = Decimal::TryParse(a->ToString());
    Check(again.has_value() && again->ToString() == a->ToString() && *again == *a);
    const Decimal truncated = Decimal::Truncate(*a, 3);
    // Truncation goes towards zero: 1.2349 becomes 1.234, which is not above it, and -1.2349
    // becomes -1.234, which is not below it.
    Check(a->IsNegative() ? truncated >= *a : truncated <= *a);
    if (split != std::string_view::npos) {
      if (const std::optional<Decimal> b = Decimal::TryParse(text.substr(split + 1), symbols)) {
        Exercise(*a, *b);
      }
    }
  }
  return 0;
}
