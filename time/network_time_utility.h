#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

/// One NTP (RFC 5905) client exchange with one server: a 48-byte mode-3 request over IPv4 UDP, and
/// the server's transmit time read from the reply as date-time ticks (100 ns since 0001-01-01,
/// UTC), moved forward by half of the measured wait for the reply.
class NetworkTimeUtility {
 public:
  static constexpr std::size_t PACKET_SIZE = 48;
  /// The tick count of 1900-01-01 00:00 UTC, the NTP epoch.
  static constexpr std::int64_t NTP_EPOCH_TICKS = 599'266'080'000'000'000;
  static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
  /// Server times later than this many years after the build day are refused: a clock that
  /// nobody can move must not be moved decades ahead by one wrong or forged reply either.
  static constexpr int kPlausibleYears = 20;
  /// Developer-log category of the line that says a server's time was refused.
  static constexpr std::string_view kLogCategory = "NetworkTime";

  using Packet = std::array<std::uint8_t, PACKET_SIZE>;

  /// Starts one exchange on a worker thread and returns at once; never blocks the caller. The
  /// future becomes ready with the network time in UTC ticks, or no value when the exchange
  /// failed (name resolution, no address, socket error, receive time-out). Datagrams that are not
  /// a usable reply from the server's address and port are skipped: the wait goes on for a good
  /// one until the time-out, counted from the start of the receive. So are replies whose time lies
  /// outside the plausible window (PlausibleWindow); the first of them in an exchange writes an
  /// error line in category kLogCategory.
  /// A missing `ntpServer` (no value) makes the future hold platform::ArgumentNoneError with
  /// ParamName "ntpServer".
  /// `timeout` is the receive time-out in seconds; the worker may also spend the name-resolution
  /// time. The future may be dropped unread: the worker finishes on its own.
  [[nodiscard]] static std::future<std::optional<std::int64_t>> GetNetworkTime(
      std::optional<std::string> ntpServer, std::uint16_t port, float timeout);

  /// The same exchange, blocking the calling thread (for workers and command-line tools).
  /// Throws platform::ArgumentNoneError("ntpServer") when `ntpServer` has no value.
  [[nodiscard]] static std::optional<std::int64_t> RequestNetworkTime(
      const std::optional<std::string>& ntpServer, std::uint16_t port, float timeout);

  /// The request packet: all zero but byte 0, 0x1B (leap 0, version 3, mode 3 = client).
  [[nodiscard]] static Packet MakeRequest();

  /// The first day of the build (UTC ticks, a constant of the build): no honest server can report
  /// a time before it.
  [[nodiscard]] static std::int64_t BuildDayTicks();

  /// The server times taken, in UTC ticks, both ends included: from `buildDayTicks` to the same
  /// day kPlausibleYears later (28 February for a build on 29 February when that year has none).
  struct Window {
    std::int64_t first = 0;
    std::int64_t last = 0;
    [[nodiscard]] bool Contains(std::int64_t ticks) const {
      return ticks >= first && ticks <= last;
    }
  };
  [[nodiscard]] static Window PlausibleWindow(std::int64_t buildDayTicks);
  [[nodiscard]] static Window PlausibleWindow() { return PlausibleWindow(BuildDayTicks()); }

  /// The server's time in a reply of `reply.size()` received bytes that arrived `elapsedTicks`
  /// after the receive began, whatever its date. No value for what is not a synchronised server's
  /// time: fewer than 48 bytes, a version other than 3 or 4, a mode other than server (4) or
  /// broadcast (5), stratum 0 (kiss-o'-death) or 16 and above, leap indicator 3 (unsynchronised),
  /// an originate timestamp other than the request's (zero), or a transmit timestamp of all zeros
  /// or all ones.
  /// Otherwise: epoch + seconds * 10^7 + floor(fraction * 10^7 / 2^32) + elapsedTicks / 2, where
  /// the 32-bit seconds are read in the era (of 2^32 s from 1900) that puts them nearest to
  /// `pivotTicks` (RFC 5905, section 6): within 68 years either side of it.
  [[nodiscard]] static std::optional<std::int64_t> ReadTransmitTime(
      std::span<const std::uint8_t> reply, std::int64_t elapsedTicks, std::int64_t pivotTicks);

  /// ReadTransmitTime with the build day as pivot, and no value outside PlausibleWindow of it.
  [[nodiscard]] static std::optional<std::int64_t> ReadReply(std::span<const std::uint8_t> reply,
                                                             std::int64_t elapsedTicks,
                                                             std::int64_t buildDayTicks);
  [[nodiscard]] static std::optional<std::int64_t> ReadReply(std::span<const std::uint8_t> reply,
                                                             std::int64_t elapsedTicks) {
    return ReadReply(reply, elapsedTicks, BuildDayTicks());
  }

  /// A counter difference of a timestamp source with `frequency` counts per second, as ticks
  /// truncated toward zero. `frequency` must be positive.
  [[nodiscard]] static std::int64_t ElapsedTicks(std::int64_t counterDelta, std::int64_t frequency);
};

}  // namespace velmora
