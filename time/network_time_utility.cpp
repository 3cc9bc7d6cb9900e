#include "time/network_time_utility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "devlog/dev_log.h"
#include "platform/datetime/date_time.h"
#include "platform/errors/assert.h"
#include "platform/errors/errors.h"
#include "platform/net/host_resolution.h"
#include "platform/net/udp_socket.h"

namespace velmora {

namespace {

std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

constexpr std::uint8_t kModeServer = 4;
constexpr std::uint8_t kModeBroadcast = 5;
constexpr std::uint8_t kLeapUnsynchronised = 3;
constexpr std::uint8_t kStratumUnsynchronised = 16;

// __DATE__ is "Mmm dd yyyy" (the day padded with a space). Only this file reads it, so the
// build day is one constant for the whole program.
constexpr std::chrono::year_month_day BuildDate() {
  constexpr const char* date = __DATE__;
  constexpr const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  unsigned month = 1;
  for (unsigned m = 0; m < 12; ++m) {
    if (date[0] == months[3 * m] && date[1] == months[3 * m + 1] && date[2] == months[3 * m + 2]) {
      month = m + 1;
    }
  }
  const unsigned day = (date[4] == ' ' ? 0u : static_cast<unsigned>(date[4] - '0')) * 10 +
                       static_cast<unsigned>(date[5] - '0');
  int year = 0;
  for (int i = 7; i < 11; ++i) year = year * 10 + (date[i] - '0');
  return std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day);
}

}  // namespace

NetworkTimeUtility::Packet NetworkTimeUtility::MakeRequest() {
  Packet packet{};
  packet[0] = 0x1B;
  return packet;
}

std::int64_t NetworkTimeUtility::ElapsedTicks(std::int64_t counterDelta, std::int64_t frequency) {
  VELMORA_ASSERT(frequency > 0, "timestamp frequency must be positive");
  // Split so that long waits at high counter frequencies cannot overflow the product; the
  // result equals delta * 10^7 / frequency truncated toward zero.
  const std::int64_t whole = counterDelta / frequency;
  const std::int64_t rest = counterDelta % frequency;
  return whole * TICKS_PER_SECOND + rest * TICKS_PER_SECOND / frequency;
}

namespace {

constexpr std::int64_t kTicksPerDay = 86'400 * NetworkTimeUtility::TICKS_PER_SECOND;

std::int64_t DayTicks(std::chrono::sys_days day) {
  using namespace std::chrono;
  constexpr sys_days origin = year(1) / January / 1;
  return (day - origin).count() * kTicksPerDay;
}

std::string DateText(std::int64_t ticks) {
  const std::int64_t clamped = std::clamp<std::int64_t>(ticks, 0, platform::DateTime::MaxTicks);
  return platform::DateTime(clamped, platform::DateTimeKind::Utc)
      .ToString(platform::kIsoDateTimeFormat, platform::Culture::Invariant());
}

}  // namespace

std::int64_t NetworkTimeUtility::BuildDayTicks() {
  static constexpr std::chrono::year_month_day kBuildDay = BuildDate();
  return DayTicks(std::chrono::sys_days(kBuildDay));
}

NetworkTimeUtility::Window NetworkTimeUtility::PlausibleWindow(std::int64_t buildDayTicks) {
  using namespace std::chrono;
  constexpr sys_days origin = year(1) / January / 1;
  const sys_days first = origin + days(FloorDivide(buildDayTicks, kTicksPerDay));
  year_month_day last = year_month_day(first) + years(kPlausibleYears);
  if (!last.ok()) last = last.year() / last.month() / std::chrono::last;
  return {buildDayTicks, DayTicks(sys_days(last)) + kTicksPerDay - 1};
}

std::optional<std::int64_t> NetworkTimeUtility::ReadTransmitTime(
    std::span<const std::uint8_t> reply, std::int64_t elapsedTicks, std::int64_t pivotTicks) {
  // A short datagram, a kiss-o'-death, a packet that is not from a server, or a server that says
  // itself it is not synchronised carries no time; read as one, it would set the clock to 1900
  // (or any other date) and call it a network time.
  if (reply.size() < PACKET_SIZE) return std::nullopt;
  const std::uint8_t leap = reply[0] >> 6;
  const std::uint8_t version = (reply[0] >> 3) & 0x07;
  const std::uint8_t mode = reply[0] & 0x07;
  const std::uint8_t stratum = reply[1];
  if (mode != kModeServer && mode != kModeBroadcast) return std::nullopt;
  if (version != 3 && version != 4) return std::nullopt;
  if (leap == kLeapUnsynchronised) return std::nullopt;
  if (stratum == 0 || stratum >= kStratumUnsynchronised) return std::nullopt;
  const std::uint32_t seconds = ReadBigEndian32(reply, 40);
  const std::uint32_t fraction = ReadBigEndian32(reply, 44);
  // All zeros is "no time" in NTP; all ones is the other value an uninitialised or hostile
  // sender gives, and would read as the last instant of era 0.
  if (seconds == 0 && fraction == 0) return std::nullopt;
  if (seconds == 0xFFFFFFFFu && fraction == 0xFFFFFFFFu) return std::nullopt;
  // A server copies the request's transmit timestamp (zero) into the originate timestamp; a
  // datagram with anything else there answers some other request, or none.
  for (std::size_t i = 24; i < 32; ++i) {
    if (reply[i] != 0) return std::nullopt;
  }

  // Era 0 ends in February 2036. The field is read in the era that puts it nearest the pivot:
  // the signed 32-bit difference from the pivot's own field value, so that a program built in
  // 2027 reads 1 s as 2036-02-07 06:28:17 and 0x7FFFFFFF as 1968, never as 2104.
  const std::int64_t pivotSeconds = FloorDivide(pivotTicks - NTP_EPOCH_TICKS, TICKS_PER_SECOND);
  const auto offset = static_cast<std::int32_t>(seconds - static_cast<std::uint32_t>(pivotSeconds));
  const std::int64_t fullSeconds = pivotSeconds + offset;
  const auto fractionTicks =
      static_cast<std::int64_t>((std::uint64_t{fraction} * TICKS_PER_SECOND) >> 32);
  return NTP_EPOCH_TICKS + fullSeconds * TICKS_PER_SECOND + fractionTicks + elapsedTicks / 2;
}

std::optional<std::int64_t> NetworkTimeUtility::ReadReply(std::span<const std::uint8_t> reply,
                                                          std::int64_t elapsedTicks,
                                                          std::int64_t buildDayTicks) {
  const std::optional<std::int64_t> ticks = ReadTransmitTime(reply, elapsedTicks, buildDayTicks);
  if (!ticks || !PlausibleWindow(buildDayTicks).Contains(*ticks)) return std::nullopt;
  return ticks;
}

std::optional<std::int64_t> NetworkTimeUtility::RequestNetworkTime(
    const std::optional<std::string>& ntpServer, std::uint16_t port, float timeout) {
  if (!ntpServer) throw platform::ArgumentNoneError("ntpServer");

  Packet buffer = MakeRequest();
  auto socket = platform::UdpSocket::Open();
  if (!socket) return std::nullopt;
  const std::vector<std::uint32_t> addresses = platform::ResolveHostIpv4(*ntpServer);
  if (addresses.empty()) return std::nullopt;
  if (!socket->Connect({addresses.front(), port})) return std::nullopt;
  // Truncated to whole milliseconds; the socket raises anything below 1 ms to 1 ms, since zero
  // would make the receive wait for ever.
  // NaN, infinite or absurd time-outs are bounded first: converting them to an integer is
  // undefined.
  const double requestedMs = static_cast<double>(timeout) * 1000.0;
  const double boundedMs =
      std::isfinite(requestedMs) ? std::clamp(requestedMs, 0.0, 86'400'000.0) : 0.0;
  const auto timeoutMs = std::chrono::milliseconds(static_cast<long long>(boundedMs));
  if (!socket->SetReceiveTimeout(timeoutMs)) return std::nullopt;
  if (!socket->Send(buffer)) return std::nullopt;

  // A stray or forged datagram must not cost the exchange: skip it and wait on for the server's
  // reply within what is left of the time-out.
  using Clock = std::chrono::steady_clock;
  const platform::Ipv4Endpoint server{addresses.front(), port};
  const std::int64_t buildDay = BuildDayTicks();
  const Window window = PlausibleWindow(buildDay);
  bool refusalLogged = false;
  const Clock::time_point t0 = Clock::now();
  const Clock::time_point deadline = t0 + std::max(timeoutMs, std::chrono::milliseconds(1));
  for (;;) {
    const std::optional<platform::UdpSocket::Datagram> received = socket->ReceiveFrom(buffer);
    const Clock::time_point t1 = Clock::now();
    if (!received) return std::nullopt;
    if (received->from == server) {
      constexpr std::int64_t frequency = Clock::period::den / Clock::period::num;
      const std::int64_t elapsed = ElapsedTicks((t1 - t0).count(), frequency);
      const std::optional<std::int64_t> ticks = ReadTransmitTime(
          std::span<const std::uint8_t>(buffer.data(), received->size), elapsed, buildDay);
      if (ticks && window.Contains(*ticks)) return ticks;
      // One line per exchange: a flood of such replies must not flood the log as well.
      if (ticks && !refusalLogged) {
        refusalLogged = true;
        DevLog::LogError(kLogCategory, "The time server " + *ntpServer + " answered " +
                                           DateText(*ticks) + ", outside the plausible " +
                                           DateText(window.first) + " to " + DateText(window.last) +
                                           "; the answer is refused.");
      }
    }
    if (t1 >= deadline) return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - t1);
    if (!socket->SetReceiveTimeout(left)) return std::nullopt;
    buffer = MakeRequest();
  }
}

std::future<std::optional<std::int64_t>> NetworkTimeUtility::GetNetworkTime(
    std::optional<std::string> ntpServer, std::uint16_t port, float timeout) {
  auto noValue = [] {
    std::promise<std::optional<std::int64_t>> failed;
    failed.set_value(std::nullopt);
    return failed.get_future();
  };
  if (!ntpServer) {
    std::promise<std::optional<std::int64_t>> missing;
    missing.set_exception(std::make_exception_ptr(platform::ArgumentNoneError("ntpServer")));
    return missing.get_future();
  }
  // Without UDP (a browser) no worker is started: the answer is "no value" at once.
  if (!platform::UdpSocket::Supported()) return noValue();
  std::promise<std::optional<std::int64_t>> promise;
  std::future<std::optional<std::int64_t>> future = promise.get_future();
  auto exchange = [promise = std::move(promise), server = std::move(ntpServer), port,
                   timeout]() mutable {
    try {
      promise.set_value(RequestNetworkTime(server, port, timeout));
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  };
  try {
    // Detached: the exchange is bounded by the resolution time plus the receive time-out, and a
    // caller that goes away (the clock's object destroyed) must not wait for it.
    std::thread(std::move(exchange)).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the promise went down with the thread's state, so answer "no value"
    // through a fresh future.
    return noValue();
  }
  return future;
}

}  // namespace velmora
