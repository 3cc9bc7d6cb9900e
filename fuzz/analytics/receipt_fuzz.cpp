// A receipt is text from a store the game does not control: whatever it holds, reading it gives a
// receipt or the documented format error, never a crash or any other error.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analytics/purchase_event_data.h"
#include "platform/errors/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const velmora::PurchaseEventData purchase(1.99, "gems", 1, "iap", "EUR", std::string(text));
    if (purchase.isValid && purchase.receipt == nullptr) std::abort();
  } catch (const velmora::platform::FormatError&) {
  }
  try {
    const velmora::IOSAppStoreReceipt receipt(text);
    (void)receipt.transactionId;
  } catch (const velmora::platform::FormatError&) {
  }
  return 0;
}
