/*
 * Plays an NTP server on loopback whose answers a test scripts. A thread runs Serve, which records
 * each request under mutex_ and answers it with a copy of the current reply, or while held only
 * remembers the sender until Release answers from the caller's thread. Datagrams are sent outside
 * the lock, so a delayed answer does not block SetReply or the waiting methods. The destructor
 * sets stopping_ and joins the thread, which notices after its current receive or answer.
 */
#include "tests/time/support/ntp_test_server.h"

#include <algorithm>
#include <stdexcept>

#include "time/network_time_utility.h"

namespace velmora::testing {

namespace {

// Port 0 lets the system pick a free port. The 10 ms receive time-out bounds how long an idle
// Serve takes to see stopping_.
platform::UdpSocket OpenBoundLoopback() {
  auto socket = platform::UdpSocket::Open();
  if (!socket || !socket->Bind({platform::Ipv4Endpoint::kLoopback, 0}) ||
      !socket->SetReceiveTimeout(std::chrono::milliseconds(10))) {
    throw std::runtime_error("NtpTestServer: cannot bind a loopback UDP socket");
  }
  return std::move(*socket);
}

// NTP fields are in network byte order: 0x01020304 is stored as 01 02 03 04. The four bytes from
// offset must already exist.
void PutBigEndian32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value >> 24);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 16);
  bytes[offset + 2] = static_cast<std::uint8_t>(value >> 8);
  bytes[offset + 3] = static_cast<std::uint8_t>(value);
}

}  // namespace

std::int64_t ServedTicks() {
  // 400 days after the build day lies well inside the twenty-year window of accepted times,
  // whenever the tests are built.
  return NetworkTimeUtility::BuildDayTicks() + 400 * 86'400 * NetworkTimeUtility::TICKS_PER_SECOND;
}

std::uint32_t ServedSeconds() {
  const std::int64_t seconds =
      (ServedTicks() - NetworkTimeUtility::NTP_EPOCH_TICKS) / NetworkTimeUtility::TICKS_PER_SECOND;
  return static_cast<std::uint32_t>(seconds);  // the field keeps the seconds modulo 2^32
}

NtpTestServer::NtpTestServer() : socket_(OpenBoundLoopback()) {
  // The port is stored before the thread starts, and the thread starts last, when the socket is
  // ready for it.
  port_ = socket_.LocalEndpoint().value().port;
  thread_ = std::thread([this] { Serve(); });
}

NtpTestServer::~NtpTestServer() {
  {
    // The lock must be released before the join, because Serve needs the mutex to read stopping_.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  thread_.join();
}

void NtpTestServer::SetReply(const Reply& reply) {
  std::lock_guard lock(mutex_);
  reply_ = reply;
}

void NtpTestServer::Hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void NtpTestServer::Release() {
  std::vector<platform::Ipv4Endpoint> pending;
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    held_ = false;
    // The swap empties the list, so a second Release does not answer the same requests again. All
    // held requests get the reply set at this moment, not the one set when they arrived.
    pending.swap(pending_);
    reply = reply_;
  }
  for (const auto& to : pending) Answer(to, reply);
}

int NtpTestServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool NtpTestServer::WaitForRequests(int count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // The count runs from construction, and the condition is tested before waiting, so requests that
  // came earlier also satisfy it. False means the limit passed first.
  return arrived_.wait_for(lock, limit, [&] { return requests_ >= count; });
}

std::array<std::uint8_t, 48> NtpTestServer::LastRequest() const {
  std::lock_guard lock(mutex_);
  return lastRequest_;
}

void NtpTestServer::Serve() {
  std::array<std::uint8_t, 512> buffer{};
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    const auto datagram = socket_.ReceiveFrom(buffer);
    if (!datagram) continue;  // the 10 ms receive time-out: look at stopping_ again
    Reply reply;
    bool answer = false;
    {
      std::lock_guard lock(mutex_);
      ++requests_;
      // Clearing first leaves zeros after a short request instead of bytes from the one before.
      // Longer requests are cut to 48 bytes.
      lastRequest_.fill(0);
      std::copy_n(buffer.begin(), std::min<std::size_t>(datagram->size, 48), lastRequest_.begin());
      if (held_) {
        pending_.push_back(datagram->from);
      } else {
        reply = reply_;
        answer = true;
      }
    }
    // Wakes waiters before any answer is sent, so a held or silent request is seen too.
    arrived_.notify_all();
    if (answer) Answer(datagram->from, reply);
  }
}

void NtpTestServer::Answer(const platform::Ipv4Endpoint& to, const Reply& reply) {
  // Comes first, so a silent reply suppresses the strays as well.
  if (reply.silent) return;
  // A second socket gives the stray a different source port. Strays go out before the delay, so
  // they are sent ahead of the real reply.
  if (!reply.strayFromOtherPort.empty()) {
    if (auto other = platform::UdpSocket::Open();
        other && other->Bind({platform::Ipv4Endpoint::kLoopback, 0})) {
      (void)other->SendTo(reply.strayFromOtherPort, to);
    }
  }
  if (!reply.strayFromServer.empty()) (void)socket_.SendTo(reply.strayFromServer, to);
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
  std::vector<std::uint8_t> bytes;
  // Raw bytes replace the whole packet: header, stratum, length and timestamps of the reply are
  // then ignored.
  if (!reply.raw.empty()) {
    bytes = reply.raw;
  } else {
    // Built with at least 48 bytes so that the writes at 40 to 47 stay in range. The resize below
    // then cuts it, for example to 20.
    bytes.assign(std::max<std::size_t>(reply.length, 48), 0);
    bytes[0] = reply.header;
    bytes[1] = reply.stratum;
    std::uint32_t seconds = reply.seconds;
    std::uint32_t fraction = reply.fraction;
    if (reply.systemClock) {
      using namespace std::chrono;
      const auto sinceUnix = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
      // Seconds from 1900, where NTP counts from, to 1970.
      constexpr std::int64_t kUnixToNtpSeconds = 2'208'988'800;
      seconds = static_cast<std::uint32_t>(sinceUnix.count() / 1'000'000'000 + kUnixToNtpSeconds);
      // Scales nanoseconds to units of 1/2^32 s: 500,000,000 becomes 2^31. The remainder is below
      // 2^30, so the shifted value fits in 64 bits.
      fraction = static_cast<std::uint32_t>(
          (static_cast<std::uint64_t>(sinceUnix.count() % 1'000'000'000) << 32) / 1'000'000'000);
    }
    PutBigEndian32(bytes, 40, seconds);
    PutBigEndian32(bytes, 44, fraction);
    bytes.resize(reply.length);
  }
  // Zero or negative copies still send one.
  for (int i = 0; i < std::max(reply.copies, 1); ++i) (void)socket_.SendTo(bytes, to);
}

std::uint16_t UnusedLoopbackPort() {
  // The socket closes on return, which frees the port for a server to bind or leaves it with no
  // listener.
  auto socket = platform::UdpSocket::Open();
  if (!socket || !socket->Bind({platform::Ipv4Endpoint::kLoopback, 0})) {
    throw std::runtime_error("UnusedLoopbackPort: cannot bind a loopback UDP socket");
  }
  return socket->LocalEndpoint().value().port;
}

}  // namespace velmora::testing
