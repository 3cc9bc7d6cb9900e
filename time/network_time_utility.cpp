#include "time/network_time_utility.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "platform/errors/errors.h"
#include "platform/net/host_resolution.h"
#include "platform/net/udp_socket.h"

namespace velmora {

namespace {

std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

constexpr std::uint8_t kModeServer = 4;
constexpr std::uint8_t kModeBroadcast = 5;

}  // namespace

NetworkTimeUtility::Packet NetworkTimeUtility::MakeRequest() {
  Packet packet{};
  packet[0] = 0x1B;
  return packet;
}

std::int64_t NetworkTimeUtility::ElapsedTicks(std::int64_t counterDelta, std::int64_t frequency) {
  assert(frequency > 0 && "timestamp frequency must be positive");
  // Split so that long waits at high counter frequencies cannot overflow the product; the
  // result equals delta * 10^7 / frequency truncated toward zero.
  const std::int64_t whole = counterDelta / frequency;
  const std::int64_t rest = counterDelta % frequency;
  return whole * TICKS_PER_SECOND + rest * TICKS_PER_SECOND / frequency;
}

std::optional<std::int64_t> NetworkTimeUtility::ReadReply(std::span<const std::uint8_t> reply,
                                                          std::int64_t elapsedTicks) {
  // A short datagram, a kiss-o'-death or a packet that is not from a server carries no time;
  // read as one, it would set the clock to 1900 and call it a network time.
  if (reply.size() < PACKET_SIZE) return std::nullopt;
  const std::uint8_t mode = reply[0] & 0x07;
  if (mode != kModeServer && mode != kModeBroadcast) return std::nullopt;
  if (reply[1] == 0) return std::nullopt;
  const std::uint32_t seconds = ReadBigEndian32(reply, 40);
  const std::uint32_t fraction = ReadBigEndian32(reply, 44);
  if (seconds == 0 && fraction == 0) return std::nullopt;

  const auto fractionTicks =
      static_cast<std::int64_t>((std::uint64_t{fraction} * TICKS_PER_SECOND) >> 32);
  return NTP_EPOCH_TICKS + static_cast<std::int64_t>(seconds) * TICKS_PER_SECOND + fractionTicks +
         elapsedTicks / 2;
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

  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  const std::optional<std::size_t> received = socket->Receive(buffer);
  const Clock::time_point t1 = Clock::now();
  socket->Close();
  if (!received) return std::nullopt;

  constexpr std::int64_t frequency = Clock::period::den / Clock::period::num;
  const std::int64_t elapsed = ElapsedTicks((t1 - t0).count(), frequency);
  return ReadReply(std::span<const std::uint8_t>(buffer.data(), *received), elapsed);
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
