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

  const auto ticks = NetworkTimeUtility::ReadReply(reply, elapsed, 0);
  if (ticks) {
    if (reply.size() < NetworkTimeUtility::PACKET_SIZE) std::abort();
    const std::uint8_t leap = reply[0] >> 6, version = (reply[0] >> 3) & 7, mode = reply[0] & 7;
    if (leap == 3 || (version != 3 && version != 4) || (mode != 4 && mode != 5)) std::abort();
    if (reply[1] == 0 || reply[1] >= 16) std::abort();
    // Era 0 from 1968 on, then era 1 to 2104: never 1900, never past the end of era 1.
    const std::int64_t era1End =
        NetworkTimeUtility::NTP_EPOCH_TICKS +
        ((std::int64_t{1} << 32) + (std::int64_t{1} << 31)) * NetworkTimeUtility::TICKS_PER_SECOND;
    const std::int64_t from1968 =
        NetworkTimeUtility::NTP_EPOCH_TICKS +
        (std::int64_t{1} << 31) * NetworkTimeUtility::TICKS_PER_SECOND;
    if (*ticks < from1968 || *ticks > era1End + elapsed) std::abort();
  }
  // With the build day as the bound, a time is never before it.
  if (const auto bounded = NetworkTimeUtility::ReadReply(reply, elapsed)) {
    if (*bounded < NetworkTimeUtility::BuildDayTicks() || bounded != ticks) std::abort();
  }
  return 0;
}
