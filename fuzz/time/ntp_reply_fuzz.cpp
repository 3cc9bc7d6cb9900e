// Whatever a peer sends back, reading it as an NTP reply must neither crash nor give a time that
// breaks the reader's own rules: the first 8 bytes are the measured wait, the rest the datagram.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "time/network_time_utility.h"

using velmora::NetworkTimeUtility;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int64_t elapsed = 0;
  const std::size_t head = size < sizeof elapsed ? size : sizeof elapsed;
  std::memcpy(&elapsed, data, head);
  // A wait is what a steady clock measured within a receive time-out: bounded by a day.
  elapsed = static_cast<std::int64_t>(static_cast<std::uint64_t>(elapsed) %
                                      (86'400 * NetworkTimeUtility::TICKS_PER_SECOND));
  const std::span<const std::uint8_t> reply(data + head, size - head);

  const std::int64_t pivot = NetworkTimeUtility::BuildDayTicks();
  const auto ticks = NetworkTimeUtility::ReadTransmitTime(reply, elapsed, pivot);
  if (ticks) {
    if (reply.size() < NetworkTimeUtility::PACKET_SIZE) std::abort();
    const std::uint8_t leap = reply[0] >> 6, version = (reply[0] >> 3) & 7, mode = reply[0] & 7;
    if (leap == 3 || (version != 3 && version != 4) || (mode != 4 && mode != 5)) std::abort();
    if (reply[1] == 0 || reply[1] >= 16) std::abort();
    // The era nearest the pivot: within 2^31 s before it and 2^31 s after it (plus the fraction
    // and half the wait), whatever the 32-bit field says.
    const std::int64_t halfEra = (std::int64_t{1} << 31) * NetworkTimeUtility::TICKS_PER_SECOND;
    const std::int64_t second = NetworkTimeUtility::TICKS_PER_SECOND;
    if (*ticks < pivot - halfEra - second || *ticks > pivot + halfEra + second + elapsed) {
      std::abort();
    }
  }
  // With the build day as the bound, a time is never outside its window.
  if (const auto bounded = NetworkTimeUtility::ReadReply(reply, elapsed)) {
    if (!NetworkTimeUtility::PlausibleWindow().Contains(*bounded) || bounded != ticks) std::abort();
  }
  return 0;
}
