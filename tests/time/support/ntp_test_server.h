#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/udp_socket.h"

namespace velmora::testing {

// The time the server sends unless told otherwise: midnight UTC 400 days after the build day,
// inside the window of times the client takes, whenever this code is built. As date-time ticks,
// and as the 32-bit seconds field of an NTP timestamp.
[[nodiscard]] std::int64_t ServedTicks();
[[nodiscard]] std::uint32_t ServedSeconds();

// A scripted NTP server on 127.0.0.1 (a free port) for exact replies: a chosen transmit time,
// header bytes, length, delay, silence, held answers or arbitrary bytes. It serves on its own
// thread until destroyed. Thread-safe.
class NtpTestServer {
 public:
  struct Reply {
    std::uint32_t seconds = ServedSeconds();
    std::uint32_t fraction = 0;
    std::uint8_t header = 0x1C;  // leap 0, version 3, mode 4 (server)
    std::uint8_t stratum = 2;
    std::size_t length = 48;  // bytes sent of the 48-byte packet (more are zero-padded)
    std::chrono::milliseconds delay{0};
    int copies = 1;                 // the answer sent this many times, one after the other
    bool silent = false;            // receive and never answer
    bool systemClock = false;       // transmit the system clock's time instead of seconds/fraction
    std::vector<std::uint8_t> raw;  // when not empty: send exactly these bytes
    // When not empty: sent ahead of the reply, from the server's port or from another one.
    std::vector<std::uint8_t> strayFromServer;
    std::vector<std::uint8_t> strayFromOtherPort;
  };
  NtpTestServer();
  ~NtpTestServer();
  NtpTestServer(const NtpTestServer&) = delete;
  NtpTestServer& operator=(const NtpTestServer&) = delete;

  [[nodiscard]] std::uint16_t port() const { return port_; }
  void SetReply(const Reply& reply);

  // While held, requests are queued unanswered; Release answers them all with the current reply.
  void Hold();
  void Release();

  [[nodiscard]] int RequestCount() const;
  // Waits (on a condition, up to `limit`) until at least `count` requests have arrived.
  [[nodiscard]] bool WaitForRequests(int count, std::chrono::milliseconds limit) const;
  [[nodiscard]] std::array<std::uint8_t, 48> LastRequest() const;

 private:
  void Serve();
  void Answer(const platform::Ipv4Endpoint& to, const Reply& reply);

  platform::UdpSocket socket_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  Reply reply_;
  bool held_ = false;
  bool stopping_ = false;
  int requests_ = 0;
  std::array<std::uint8_t, 48> lastRequest_{};
  std::vector<platform::Ipv4Endpoint> pending_;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound, read back and released), so a connected UDP
// socket gets "port unreachable" at once.
[[nodiscard]] std::uint16_t UnusedLoopbackPort();

}  // namespace velmora::testing
